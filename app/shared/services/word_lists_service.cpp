/*
 * Resolves the current language pair from the profile service, then reads and writes word lists
 * through a repository made for the call. A list is built with a learning course when
 * ensureCourse() can supply one, and without it otherwise. Edits of stored lists follow one path:
 * read the row, load its term links, change list.words in memory, write the links, then save the
 * row. Adding and toggling report failure as false after logging it, while
 * addTermsToWordListByName() lets exceptions through and emits changed() once its links are
 * written.
 */
#include "shared/services/word_lists_service.h"

#include "shared/services/profile_service.h"

#include <algorithm>

namespace tavirol {

const Pod<WordListsService> wordListsServicePod([] { return std::make_shared<WordListsService>(); });

// The source argument is left at its default, so this lookup asks for lists whose source is
// WordListSource::collection.
const FuturePodFamily<QString, std::optional<WordList>> getWordListBySourceIdProvider(
    [](QString sourceId) -> QCoro::Task<std::optional<WordList>> {
        auto service = wordListsServicePod.get();
        auto reading = service->getWordListBySourceId(std::move(sourceId));
        co_return co_await reading;
    },
    FamilyDisposal::autoDispose);

namespace {

void wordListsLogError(const DevLogger& log, const QString& line, const std::exception& e) { log.error(line, e); }

// Membership goes by id alone: two copies of a term that differ in other fields count as the same
// term. The scan is linear, so adding many terms to a long list costs the product of both sizes.
bool contains(const std::vector<WordIsar>& words, std::int64_t id) {
    return std::any_of(words.begin(), words.end(), [id](const WordIsar& w) { return w.id == id; });
}

}  // namespace

WordListsService::WordListsService() : courses_(std::make_shared<LearningCoursesService>()) {}

// A failure is logged and turned into an empty result instead of leaving the method. Callers pass
// that empty course on, so listing and creating lists continue without one.
QCoro::Task<std::optional<LearningCourse>> WordListsService::ensureCourse(LanguagePair pair) const {
    std::optional<LearningCourse> out;
    try {
        QCoro::Task<LearningCourse> ensuring = courses_->ensureCourse(pair);
        out = co_await std::move(ensuring);
    } catch (const std::exception& e) {
        wordListsLogError(log_, QStringLiteral("Failed to ensure course for ") + LanguagePairX::stringValue(pair), e);
    }
    co_return out;
}

QCoro::Task<void> WordListsService::listenWordListsForUser(QObject* context,
                                                           std::function<void(std::vector<WordList>)> onLists) {
    // The pair is read once, when listening starts. The subscription below keeps this pair, so
    // following another pair takes a new call.
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    QCoro::Task<std::optional<LearningCourse>> ensuring = ensureCourse(pair);
    const auto course = co_await std::move(ensuring);
    const WordList allWords = WordList::create(kAllWords, {.languagePair = pair});
    // The callback is used again after later changes, long after this coroutine has ended, so it
    // holds allWords and onLists by value.
    QCoro::Task<void> listening =
        repository().listenWordLists(pair, course, context, [allWords, onLists](std::vector<WordList> lists) {
            std::vector<WordList> out;
            out.reserve(lists.size() + 1);
            // The unsaved list goes first and the stored ones keep their order behind it: three
            // stored lists give four entries, and an empty result still gives one.
            out.push_back(allWords);
            for (auto& l : lists) out.push_back(std::move(l));
            onLists(std::move(out));
        });
    co_await std::move(listening);
}

QCoro::Task<void> WordListsService::listenWordListById(std::int64_t id, QObject* context,
                                                       std::function<void(std::optional<WordList>)> onList) const {
    QCoro::Task<void> listening = repository().listenById(id, context, std::move(onList));
    co_await std::move(listening);
}

QCoro::Task<std::optional<WordList>> WordListsService::getWordListBySourceId(QString sourceId,
                                                                            WordListSource source) const {
    QCoro::Task<std::optional<WordList>> reading =
        repository().getWordListBySourceId(profileServicePod().currentLanguagePair(), std::move(sourceId), source);
    co_return co_await std::move(reading);
}

QCoro::Task<bool> WordListsService::saveWordList(QString typedName) {
    std::optional<QString> error;
    try {
        // The formatted name is used both for validation and for the duplicate search, and both
        // come before any write, so a refused name leaves the database as it was.
        const QString formatted = WordList::formatName(typedName);
        WordList::validateName(formatted);
        const LanguagePair pair = profileServicePod().currentLanguagePair();
        QCoro::Task<std::optional<WordList>> finding = repository().getWordListByName(pair, formatted);
        // Thrown into the handler below, so a duplicate takes the same way to the form as a name
        // that fails validation.
        if (co_await std::move(finding)) throw WordListException(kDuplicateName);
        QCoro::Task<std::optional<LearningCourse>> ensuring = ensureCourse(pair);
        const auto course = co_await std::move(ensuring);
        WordList list =
            WordList::create(typedName, {.course = course, .languagePair = pair, .source = WordListSource::createdByUser});
        QCoro::Task<std::int64_t> saving = repository().save(std::move(list));
        co_await std::move(saving);
    } catch (const WordListException& e) {
        // The text of a WordListException is meant for the form and is passed on unchanged. Other
        // exceptions are logged and replaced by the general text.
        error = e.message();
    } catch (const std::exception& e) {
        wordListsLogError(log_, QStringLiteral("create word list unexpectedly failed"), e);
        error = kUnexpectedError;
    }
    // Emitted after success too, with an empty value, so an error left from an earlier attempt
    // disappears from the form.
    emit newWordListErrorChanged(error);
    co_return !error.has_value();
}

QCoro::Task<void> WordListsService::addTermsToWordListByName(std::vector<WordIsar> terms, QString name,
                                                             WordListSource source,
                                                             std::optional<QString> wordListSourceId) {
    const LanguagePair pair = profileServicePod().currentLanguagePair();
    QCoro::Task<std::optional<LearningCourse>> ensuring = ensureCourse(pair);
    const auto course = co_await std::move(ensuring);
    auto repo = repository();
    QCoro::Task<std::optional<WordList>> finding = repo.getWordListByName(pair, name);
    auto found = co_await std::move(finding);
    WordList list;
    if (found) {
        list = std::move(*found);
    } else {
        // A list that does not exist yet is saved before its terms are linked, because the link
        // update needs the id that save() returns. The given source and source id are used only
        // here; a list found by name keeps its own.
        list = WordList::create(name, {.course = course, .languagePair = pair, .source = source, .sourceId = wordListSourceId});
        QCoro::Task<std::int64_t> saving = repo.save(list);
        list.id = co_await std::move(saving);
    }
    // Terms already in the list are skipped, and so is a repeat within the input: ids 4, 4, 5
    // added to an empty list give 4, 5. The id is compared before the term is moved from.
    for (auto& t : terms) {
        if (!contains(list.words, t.id)) list.words.push_back(std::move(t));
    }
    QCoro::Task<void> updating = repo.updateWordListLinkedWords(std::move(list));
    co_await std::move(updating);
    // Reached only when the link update succeeded; an exception above leaves listeners without a
    // signal.
    emit changed();
}

QCoro::Task<void> WordListsService::editStoredLists(std::vector<std::int64_t> listIds,
                                                    std::function<void(WordList&)> edit) const {
    auto repo = repository();
    std::vector<WordList> lists;
    // All lists are read and edited before the first write, so a failing read changes nothing in
    // the database. It also means that an id given twice is read twice in its stored state: both
    // copies get the same edit, and a toggle does not undo itself.
    for (const auto id : listIds) {
        QCoro::Task<std::optional<WordList>> reading = repo.getById(id);
        auto list = co_await std::move(reading);
        if (!list) continue;
        auto db = co_await repo.database();
        // The links must be in memory before the edit, which decides from list.words whether a
        // term is present.
        WordListLinks::load(*db, *list);
        edit(*list);
        lists.push_back(std::move(*list));
    }
    for (const auto& l : lists) {
        QCoro::Task<void> updating = repo.updateWordListLinkedWords(l);
        co_await std::move(updating);
    }
    if (!lists.empty()) {
        QCoro::Task<std::vector<std::int64_t>> saving = repo.saveList(lists);
        co_await std::move(saving);
    }
}

QCoro::Task<bool> WordListsService::addWordsToWordLists(std::vector<std::int64_t> listIds, std::vector<WordIsar> terms) {
    // Nothing to add counts as success, and the database is not touched.
    if (listIds.empty() || terms.empty()) co_return true;
    bool ok = true;
    try {
        // The reference to terms stays valid because the parameter lives in this coroutine's
        // frame, which waits below until the editing is over.
        auto editing = editStoredLists(std::move(listIds), [&terms](WordList& list) {
            for (const auto& t : terms) {
                if (!contains(list.words, t.id)) list.words.push_back(t);
            }
        });
        co_await std::move(editing);
    } catch (const std::exception& e) {
        wordListsLogError(DevLogger::root(), QStringLiteral("Wordlist add-only words failed"), e);
        ok = false;
    }
    co_return ok;
}

QCoro::Task<bool> WordListsService::toggleWordListsForWord(WordIsar term, std::vector<std::int64_t> listIds) {
    bool ok = true;
    try {
        // Each list decides for itself: a term that is in list 1 but not in list 2 is removed from
        // list 1 and added to list 2 by the same call.
        auto editing = editStoredLists(std::move(listIds), [&term](WordList& list) {
            if (contains(list.words, term.id)) {
                std::erase_if(list.words, [&](const WordIsar& w) { return w.id == term.id; });
            } else {
                list.words.push_back(term);
            }
        });
        co_await std::move(editing);
    } catch (const std::exception& e) {
        wordListsLogError(DevLogger::root(), QStringLiteral("Wordlist toggling words failed"), e);
        ok = false;
    }
    co_return ok;
}

QCoro::Task<bool> WordListsService::toggleWordsForWordList(std::int64_t listId, std::vector<WordIsar> terms) {
    // Without this return, all_of over no terms would be true and the unchanged list would be
    // written again.
    if (terms.empty()) co_return true;
    bool ok = true;
    try {
        auto repo = repository();
        QCoro::Task<std::optional<WordList>> reading = repo.getById(listId);
        auto list = co_await std::move(reading);
        // A list that no longer exists is no error: there is nothing to toggle.
        if (!list) co_return true;
        auto db = co_await repo.database();
        WordListLinks::load(*db, *list);
        const bool allMembers =
            std::all_of(terms.begin(), terms.end(), [&](const WordIsar& t) { return contains(list->words, t.id); });
        // Terms are removed only when the list holds all of them; otherwise the absent ones are
        // added. With words 1, 2 and terms 2, 3 the list becomes 1, 2, 3; the same call again
        // finds both and leaves 1.
        if (allMembers) {
            std::erase_if(list->words, [&](const WordIsar& w) { return contains(terms, w.id); });
        } else {
            for (const auto& t : terms) {
                if (!contains(list->words, t.id)) list->words.push_back(t);
            }
        }
        // Links first, then the row, in the same order as editStoredLists().
        QCoro::Task<void> updating = repo.updateWordListLinkedWords(*list);
        co_await std::move(updating);
        QCoro::Task<std::int64_t> saving = repo.save(*list);
        co_await std::move(saving);
    } catch (const std::exception& e) {
        wordListsLogError(DevLogger::root(), QStringLiteral("Wordlist bulk toggling words failed"), e);
        ok = false;
    }
    co_return ok;
}

}  // namespace tavirol
