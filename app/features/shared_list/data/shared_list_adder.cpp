/*
 * Brings words of a shared list into the reader's course: terms the deck already holds are reused,
 * the rest are saved, and both go into one word list tied to the shared list's code. add() drives
 * this in order: existing() splits the words, dictionaryDetails() fetches records for the new
 * ones, SharedListRules::sharedWordDraft() turns them into save items and fileTerms() files the
 * outcome. The object holds no state but its logger.
 */
#include "features/shared_list/data/shared_list_adder.h"

#include "api/shared_lists/shared_lists_api.h"
#include "features/shared_list/deck_creator.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

#include <set>

namespace tavirol {

const Pod<SharedListAdder> sharedListAdderProvider([] { return std::make_shared<SharedListAdder>(); });

QString SharedListAdder::translation(const SharedListWord& word, const SharedList& list) const {
    return SharedListRules::readerTranslation(word, list.translationLanguageCode,
                                              SharedListRules::readerTranslationCode(currentLanguagePairProvider().value()));
}

// A sense id that finds nothing does not settle it: the word falls through to the search by text
// and translation. The translation compared is the one the reader would get saved, not simply the
// owner's.
std::optional<WordIsar> SharedListAdder::existing(const SharedListWord& word, const SharedList& list) const {
    const WordsService& words = wordsServicePod();
    if (word.senseId)
        if (const WordRef found = words.findExistingTermInCurrentDeck(word.senseId)) return *found;
    const QString text = word.text;
    const QString translated = translation(word, list);
    // Without both a text and a translation there is nothing to match on, so the word counts as
    // new.
    if (text.trimmed().isEmpty() || translated.trimmed().isEmpty()) return std::nullopt;
    if (const WordRef found = words.findExistingTermInCurrentDeck(std::nullopt, text, translated)) return *found;
    return std::nullopt;
}

QCoro::Task<SharedWordDetails> SharedListAdder::dictionaryDetails(std::vector<SharedListWord> words, LanguagePair pair) {
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> seen;
    // A sense id is asked for once, however many words carry it: 7, 7, 9 becomes 7, 9.
    for (const auto& w : words)
        if (w.dictionary && w.senseId && seen.insert(*w.senseId).second) ids.push_back(*w.senseId);
    std::vector<QCoro::Task<std::map<std::int64_t, TermInformation>>> batches;
    // QCoro tasks start when called, so for 250 ids three requests (100, 100 and 50) are under way
    // before the first is awaited.
    for (auto& slice : SharedListRules::chunked(ids))
        batches.push_back(dictionaryWordsSourcePod().fetchSenseInformationBatch(pair, std::move(slice), std::nullopt));
    SharedWordDetails out;
    for (auto& batch : batches) {
        // The try sits inside the loop so that a failing batch loses only its own details.
        try {
            auto answer = co_await std::move(batch);
            for (auto& [id, info] : answer) out.try_emplace(id, std::move(info));
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Failed to load shared words details"), e);
        }
    }
    co_return out;
}

QCoro::Task<void> SharedListAdder::fileTerms(SharedList list, std::vector<WordIsar> terms) {
    auto& lists = wordListsServicePod();
    auto finding = lists.getWordListBySourceId(list.code, WordListSource::publicDeck);
    const std::optional<WordList> earlier = co_await std::move(finding);
    if (earlier) {
        auto adding = lists.addWordsToWordLists({earlier->id}, std::move(terms));
        if (!co_await std::move(adding)) throw AppError(QStringLiteral("The shared words were not filed"));
        co_return;
    }
    // Another user's title may match a list of ours, be empty, reserved or too long: the
    // first candidate name that no list of the pair has.
    const LanguagePair pair = currentLanguagePairProvider().value();
    const auto repo = lists.repository();
    const DeckCreator& creator = deckCreatorProvider();
    QString name;
    // problemWith() checks the lists MyOwnLists last received, which may still be empty, so the
    // repository is asked as well. If "Food" is taken, attempts 0 and 1 both give "Food" and are
    // passed over, then attempt 2 tries "Food 2".
    for (int attempt = 0; name.isEmpty(); ++attempt) {
        const QString candidate = SharedListRules::listNameCandidate(list.title, attempt);
        if (creator.problemWith(candidate, std::nullopt)) continue;
        auto looking = repo.getWordListByName(pair, candidate);
        const std::optional<WordList> same = co_await std::move(looking);
        if (!same) name = candidate;
    }
    auto adding = lists.addTermsToWordListByName(std::move(terms), name, WordListSource::publicDeck, list.code);
    co_await std::move(adding);
}

QCoro::Task<int> SharedListAdder::add(SharedList list, std::vector<SharedListWord> words) {
    WordsService& service = wordsServicePod();
    const LanguagePair pair = currentLanguagePairProvider().value();
    const LearningCourse course = currentLearningCourseProvider().value();
    std::vector<WordIsar> filed;
    std::vector<SharedListWord> fresh;
    for (auto& w : words) {
        if (auto found = existing(w, list)) filed.push_back(std::move(*found));
        else fresh.push_back(std::move(w));
    }
    auto fetching = dictionaryDetails(fresh, pair);
    const SharedWordDetails details = co_await std::move(fetching);
    std::vector<TermSaveItem> items;
    items.reserve(fresh.size());
    for (const auto& w : fresh) items.push_back(SharedListRules::sharedWordDraft(w, details, list.translationLanguageCode, pair));
    // Noted before items is moved away: an empty result is a failure only if there was something
    // to save. When the deck already holds all the words, the work goes on to filing.
    const bool anyRecord = !items.empty();
    auto saving = service.saveWordsWithInformation(WordIsarSource::publicDeck, std::move(items), course);
    const std::vector<WordRef> saved = co_await std::move(saving);
    if (anyRecord && saved.empty()) throw AppError(QStringLiteral("Shared words were not saved"));
    for (const auto& s : saved)
        if (s) filed.push_back(*s);
    // If filing throws, nothing here takes back the words saved above, and the event below is not
    // recorded.
    auto filing = fileTerms(list, std::move(filed));
    co_await std::move(filing);
    if (!list.isOwn) {
        // Not awaited: the client logs a failure.
        auto recording = sharedListsApiPod().recordEvent(list.code, QStringLiteral("added"));
        Q_UNUSED(recording);
    }
    co_return static_cast<int>(saved.size());
}

}  // namespace tavirol
