/*
 * Keeps one learning course's deck in memory and carries out the loads, lookups, answers, saves
 * and deletions around it. The deck is a constant list of shared, changeable term objects: setDeck
 * swaps in a whole new list and drops the lookup index, which deckIndex builds again at the next
 * lookup. A load goes from loadDeckForCourse, which joins or waits behind a running load of the
 * same key, to runLoad and loadDeck, where a generation number lets only the newest load publish
 * its result. Saves write to the database first and then either place the saved objects in the
 * deck or reload it. Deletions go through deleteWords, which leaves the deck alone, so its callers
 * here must bring the deck up to date.
 */
#include "shared/services/words_service.h"

#include "base/async/in_background.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/toast_presenter.h"
#include "services/file_system/file_system_service.h"
#include "shared/managers/learning_manager_helper.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/repositories/term_deletion.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/remote_dictionary_identity.h"
#include "shared/services/term_store_ports.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <QCoroSignal>
#include <QElapsedTimer>

namespace tavirol {

const Pod<WordsService> wordsServicePod([] { return std::make_shared<WordsService>(); });

namespace {

// An empty uid counts as no user, so callers have one condition to test.
std::optional<QString> signedInUid() {
    auto uid = currentUserPod().uid();
    if (!uid || uid->isEmpty()) return std::nullopt;
    return uid;
}

// The failure the screens show: the unknown-error key, nothing else.
AppError unknownError() { return AppError(QString(), AppError::kUnknownKey); }

QString idsText(const std::vector<std::int64_t>& ids) {
    QStringList parts;
    for (const auto id : ids) parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A null entry is written as "null", so building an error line does not fail on a list that holds
// one.
QString termsText(const std::vector<WordRef>& terms) {
    QStringList parts;
    for (const auto& t : terms) parts << (t ? t->toString() : QStringLiteral("null"));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Every entry is dereferenced, so the list must hold no null. Changes made to these copies, such
// as an id assigned while saving, do not reach the shared objects by themselves.
std::vector<WordIsar> copies(const std::vector<WordRef>& terms) {
    std::vector<WordIsar> out;
    out.reserve(terms.size());
    for (const auto& t : terms) out.push_back(*t);
    return out;
}

// Null and unsaved terms are left out, so the result can be shorter than the input and must not be
// paired with it by position.
std::vector<std::int64_t> idsOf(const std::vector<WordRef>& terms) {
    std::vector<std::int64_t> out;
    for (const auto& t : terms) {
        if (t && t->id != kUnsavedRecordId) out.push_back(t->id);
    }
    return out;
}

// An empty lookup result passes through unchanged, which lets every lookup below wrap its result
// without a check.
std::optional<WordIsar> hydrated(std::optional<WordIsar> term) {
    if (term) hydrateTermInformationDictionaryIdsFromWord(*term);
    return term;
}

// Lines written from exception handlers of coroutines go through plain functions.
void wordsServiceLogError(const DevLogger& log, const QString& line, const std::exception& e) { log.error(line, e); }

// From this size on, a deck's records are made shared and freed on workers.
constexpr std::size_t kDeckWorkFromTerms = 2000;

// The separator keeps different pairs apart: without it ("ab", "c") and ("a", "bc") would both
// give the key "abc". Lower-casing both sides makes "Haus" and "haus" the same entry.
QString lowerKey(const QString& text, const QString& translation) {
    return text.toLower() + QChar(0x1F) + translation.toLower();
}

}  // namespace

// ---- the lookup index of the deck ----

struct WordsService::DeckIndex {
    QHash<std::int64_t, WordRef> bySense;  // first deck term of each valid sense id
    QHash<QString, WordRef> byTexts;       // first deck term of each lower-cased text pair
};

// The index is built at the first lookup after setDeck and then reused, so a run of lookups on an
// unchanged deck walks the deck once. It dereferences every entry, so the deck must hold no null.
const WordsService::DeckIndex& WordsService::deckIndex() const {
    if (!deckIndex_) {
        auto index = std::make_shared<DeckIndex>();
        index->bySense.reserve(static_cast<qsizetype>(deck_->size()));
        index->byTexts.reserve(static_cast<qsizetype>(deck_->size()));
        for (const auto& term : *deck_) {
            // QHash::insert would replace an earlier entry, so the contains check is what makes
            // the first deck term win when two share a sense id. Terms without a valid sense id
            // can be found by their texts only.
            if (const auto sense = normalizeRemoteSenseId(term->remoteSenseId); sense && !index->bySense.contains(*sense)) {
                index->bySense.insert(*sense, term);
            }
            const QString key = lowerKey(WordIsarX::displayText(*term), WordIsarX::displayTranslation(*term));
            if (!index->byTexts.contains(key)) index->byTexts.insert(key, term);
        }
        deckIndex_ = std::move(index);
    }
    return *deckIndex_;
}

// Takes the whole new deck and sends no signal. Callers set the loading flags and the key as well
// and then emit changed() once, so listeners do not see a half-updated state.
void WordsService::setDeck(std::vector<WordRef> deck) {
    std::shared_ptr<const std::vector<WordRef>> previous =
        std::exchange(deck_, std::make_shared<const std::vector<WordRef>>(std::move(deck)));
    // The index holds its own references to the old terms. Dropping it keeps lookups from
    // answering with terms of the previous deck, and also lets those terms be freed.
    deckIndex_.reset();
    // The records of a large deck that nobody else holds are freed by a worker.
    if (previous->size() >= kDeckWorkFromTerms) {
        // Deck work queued before it starts (the next load, a lesson plan) goes first.
        deckWorkWhenIdle([previous = std::move(previous)]() mutable { previous.reset(); });
    }
}

// ---- state ----

WordsService::WordsService(SchedulerFactory schedulerFactory)
    : schedulerFactory_(schedulerFactory ? std::move(schedulerFactory)
                                         : SchedulerFactory([](const WordIsar& term) {
                                               return MemoryScheduler::fromRemoteConfig(term.userId);
                                           })),
      deckCourse_(LearningCourse::fromLanguagePair(LanguagePair::defaultPair())) {
    auto prefs = userPreferencesPod.get();
    // The service starts with the stored sort; from here on the handler below and setSortBy are
    // the two places that change it.
    sortBy_ = prefs->state().wordListPreferences.preferredSort;
    // A sort chosen with setSortBy lasts until the stored preference changes.
    connect(prefs.get(), &UserPreferenceService::changed, this, [this, weak = std::weak_ptr(prefs)] {
        // The handler is kept by a connection on the preference service itself, so it captures a
        // weak pointer: a shared one would keep that service alive through its own connection.
        const auto p = weak.lock();
        if (!p) return;
        const auto stored = p->state().wordListPreferences.preferredSort;
        // The signal is compared with the last stored sort, not with the sort in use. Say the
        // stored sort is A and setSortBy chose B: a signal that leaves the stored sort at A
        // returns here, and B stays. Comparing with sortBy_ would put A back.
        if (stored == lastStoredSort_) return;
        lastStoredSort_ = stored;
        if (stored != sortBy_) {
            sortBy_ = stored;
            emit changed();
        }
    });
    lastStoredSort_ = sortBy_;
}

std::shared_ptr<LearningCoursesService> WordsService::courses() const {
    if (!courses_) courses_ = std::make_shared<LearningCoursesService>();
    return courses_;
}

// Sorts positions instead of the deck itself, so deck_ keeps its own order and its index stays
// valid. The result shares the term objects with the deck.
std::vector<WordRef> WordsService::currentDeckSorted() const {
    std::vector<WordRef> out;
    out.reserve(deck_->size());
    for (const auto i : WordIsarSortBys::sortedIndexes(sortBy_, *deck_)) out.push_back((*deck_)[i]);
    return out;
}

// The choice is kept in memory only. lastStoredSort_ is left alone on purpose of the rule in the
// constructor: the next real change of the stored preference takes over again.
void WordsService::setSortBy(WordIsarSortBy sort) {
    sortBy_ = sort;
    emit changed();
}

// A saved course is keyed by its id, for example "u1|7" for user u1 and course 7; an unsaved one
// by its normalized, lower-cased course key. The two forms differ, so a course first loaded
// without an id counts as another deck once it has one. The user id keeps two accounts with the
// same course apart.
QString WordsService::deckLoadKey(const QString& userId, const LearningCourse& course) {
    if (course.id != kUnsavedRecordId) return userId + QLatin1Char('|') + QString::number(course.id);
    return userId + QLatin1Char('|') + LegacyLanguagePairNormalizer::normalize(course.courseKeyValue()).toLower();
}

// Ids decide only when both courses are saved. If one has no id yet, the course keys are compared,
// so a course still matches itself before and after it was stored.
bool WordsService::isSameLearningCourse(const LearningCourse& a, const LearningCourse& b) {
    if (a.id != kUnsavedRecordId && b.id != kUnsavedRecordId) return a.id == b.id;
    return LearningCourse::keysEqual(a.courseKeyValue(), b.courseKeyValue());
}

// ---- loading ----

QCoro::Task<void> WordsService::loadDeckForCourse(LearningCourse course, bool force) {
    // The ways through this method are: no user, a running load of the same key, a deck that is
    // already loaded, and a new load. The order matters, because a running load must be noticed
    // before loadedKey_ is trusted.
    const auto uid = signedInUid();
    if (!uid) {
        log_.warning(QStringLiteral("loadDeck skipped: user not found"));
        // Without a user the deck is empty but counts as loaded, which ends the loading state.
        // Clearing loadedKey_ makes the next call after a sign-in read the database, even for the
        // same course.
        setDeck({});
        isDeckLoading_ = false;
        isDeckLoaded_ = true;
        loadedKey_.reset();
        emit changed();
        co_return;
    }
    const QString key = deckLoadKey(*uid, course);
    if (active_ && active_->key == key) {
        // This copy keeps the run alive across the waits below, since runLoad clears active_
        // before it wakes the waiters.
        const auto load = active_;
        if (!force) {
            log_.debug(QStringLiteral("Reusing active deck load ") + course.courseKeyValue());
            QCoro::Task<void> shared = load->wait();
            co_await std::move(shared);
            co_return;
        }
        log_.debug(QStringLiteral("Queueing forced deck reload after active load ") + course.courseKeyValue());
        // A forced caller needs records read after its call, and the running load may have read
        // them earlier. So it lets that load settle first and then loads once more.
        QCoro::Task<void> settling = load->settle();
        co_await std::move(settling);
        // Other code may have started a newer load while this one waited, so active_ is cleared
        // only if it still names the run waited for.
        if (active_ == load) active_.reset();
        std::exception_ptr secondError;
        try {
            // The call goes through all checks again: if another waiter has already started a load
            // with this key, this one queues behind it in turn.
            QCoro::Task<void> again = loadDeckForCourse(course, true);
            co_await std::move(again);
        } catch (...) {
            secondError = std::current_exception();
        }
        // The first load's error is looked at only after the second load has ended, so a failed
        // first load does not prevent the reload. When both failed, the first error is the one
        // thrown.
        if (load->error) std::rethrow_exception(load->error);
        if (secondError) std::rethrow_exception(secondError);
        co_return;
    }
    // An unforced call for the deck already in memory takes over the course object and returns,
    // with no read and no signal.
    if (!force && loadedKey_ == key) {
        deckCourse_ = std::move(course);
        co_return;
    }
    // A load for another key does not stop the running one; it only makes it out of date. If
    // course A loads as generation 4 and course B then starts as 5, A finds 4 != 5 at its end and
    // discards its deck, whichever finishes first.
    const std::uint64_t generation = ++generation_;
    auto load = std::make_shared<SharedRun>(key);
    // active_ must be set before runLoad is called: a QCoro task starts running at once, so it
    // could otherwise finish and clear active_ before this line stored the run, leaving a finished
    // load registered.
    active_ = load;
    // The load runs on its own; this caller and any that reuse it wait for its end.
    [[maybe_unused]] QCoro::Task<void> runner = runLoad(std::move(course), key, generation, load);
    QCoro::Task<void> waiting = load->wait();
    co_await std::move(waiting);
}

// Nobody awaits this coroutine itself, so an exception is stored in the run instead of leaving it;
// the callers learn of it through the run.
QCoro::Task<void> WordsService::runLoad(LearningCourse course, QString key, std::uint64_t generation,
                                        std::shared_ptr<SharedRun> load) {
    try {
        QCoro::Task<void> loading = loadDeck(std::move(course), key, generation);
        co_await std::move(loading);
    } catch (...) {
        load->error = std::current_exception();
    }
    // Cleared before finish wakes the waiters, so that a waiter which asks for a load straight
    // away starts a new one and does not join this finished run. A newer load that has replaced
    // active_ is left in place.
    if (active_ == load) active_.reset();
    load->finish(load->error);
}

QCoro::Task<void> WordsService::loadDeck(LearningCourse course, QString key, std::uint64_t generation) {
    QElapsedTimer timer;
    timer.start();
    // The comparison has to come before deckCourse_ is overwritten on the next line, or every load
    // would look like a reload of the same course.
    const bool same = isSameLearningCourse(course, deckCourse_);
    deckCourse_ = course;
    isDeckLoading_ = true;
    // A reload of the same course keeps showing the old terms until the new ones arrive. For
    // another course the deck is emptied at once, so the previous course's terms do not appear
    // under the new one.
    if (!same) {
        setDeck({});
        isDeckLoaded_ = false;
    }
    emit changed();
    const QString pairText = LanguagePairX::stringValue(course.languagePair());
    log_.debug(QStringLiteral("Loading deck ") + pairText);

    std::exception_ptr failure;
    try {
        // The records are read straight into shared ones, filled and checked on the thread
        // that read them (a worker for a large deck).
        auto integrity = std::make_shared<DeckIntegrity>();
        // The callback owns a share of the counts, because it may run on another thread. The ids
        // are filled in before the counting, and each run overwrites the counts, so they describe
        // the list that was read last.
        const SharedTermsFinish finish = [integrity](SharedTerms& terms) {
            for (auto& t : terms) hydrateTermInformationDictionaryIdsFromWord(*t);
            *integrity = deckIntegrityOf(terms);
        };
        QCoro::Task<std::vector<WordRef>> reading = getSharedDeckForCourse(course, finish);
        auto deck = co_await std::move(reading);
        // Older terms without information get it first (then the deck is read again); a
        // deck without such terms costs no extra query.
        if (integrity->missingInformation > 0) {
            QCoro::Task<void> legacy = createTermInformationForAllUserTerms();
            co_await std::move(legacy);
            // The second read passes the same callback, which replaces the counts of the first
            // read with those of the completed deck. That is why the counts are copied only after
            // this block.
            QCoro::Task<std::vector<WordRef>> again = getSharedDeckForCourse(course, finish);
            deck = co_await std::move(again);
        }
        const DeckIntegrity checked = *integrity;

        const QString counts = QString::number(deck.size()) + QStringLiteral(" words in ") +
                               QString::number(timer.elapsed()) + QStringLiteral("ms");
        // Only the newest load may touch the deck, the key and the flags. An older one that ends
        // late would otherwise show the wrong course or end the loading state while the newer load
        // is still reading.
        if (generation == generation_) {
            reportDeckIntegrityIssues(course, checked);
            setDeck(std::move(deck));
            // The key and both flags are set together with the deck before the signal, so a
            // listener that asks for this course again finds it loaded.
            loadedKey_ = key;
            isDeckLoading_ = false;
            isDeckLoaded_ = true;
            emit changed();
            log_.info(QStringLiteral("Loaded deck ") + pairText + QStringLiteral(": ") + counts);
        } else {
            log_.info(QStringLiteral("Discarding stale deck load ") + pairText + QStringLiteral(": ") + counts);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failed load also ends the loading state, so screens do not wait for ever. If a newer
        // load has started meanwhile, the flags belong to that one and stay untouched. Either way
        // the error goes on to runLoad and from there to the waiting callers.
        if (generation == generation_) {
            isDeckLoading_ = false;
            isDeckLoaded_ = true;
            emit changed();
        }
        std::rethrow_exception(failure);
    }
}

// Forced, because an ordinary call would find the key already loaded and return without reading.
QCoro::Task<void> WordsService::reloadDeck() {
    QCoro::Task<void> load = loadDeckForCourse(deckCourse_, true);
    co_await std::move(load);
}

// The empty deck counts as loaded, as it does without a user. With loadedKey_ cleared, the next
// load reads the database even if it names the course that was shown before.
void WordsService::clearDeckForUnresolvedCourse() {
    setDeck({});
    isDeckLoading_ = false;
    isDeckLoaded_ = true;
    loadedKey_.reset();
    emit changed();
}

// Reads a course's terms without touching the deck in memory, so it can be used for a course other
// than the current one. The course id is passed on only when the course is saved; otherwise the
// language pair alone selects the terms.
QCoro::Task<std::vector<WordIsar>> WordsService::getDeckForCourse(LearningCourse course) const {
    const auto uid = signedInUid();
    if (!uid) co_return std::vector<WordIsar>{};
    WordsRepository repo;
    std::optional<std::int64_t> courseId;
    if (course.id != kUnsavedRecordId) courseId = course.id;
    QCoro::Task<std::vector<WordIsar>> read = repo.getLanguageDeck(*uid, course.languagePair(), courseId);
    co_return co_await std::move(read);
}

QCoro::Task<std::vector<WordRef>> WordsService::getSharedDeckForCourse(LearningCourse course,
                                                                      SharedTermsFinish finish) const {
    const auto uid = signedInUid();
    std::vector<WordRef> none;
    if (!uid) {
        // The callback runs on the empty list too, so a caller that collects counts in it gets
        // those of an empty deck when no user is signed in.
        if (finish) finish(none);
        co_return none;
    }
    WordsRepository repo;
    std::optional<std::int64_t> courseId;
    if (course.id != kUnsavedRecordId) courseId = course.id;
    QCoro::Task<std::vector<WordRef>> read =
        repo.getLanguageDeckShared(*uid, course.languagePair(), courseId, std::move(finish));
    co_return co_await std::move(read);
}

QCoro::Task<void> WordsService::createTermInformationForAllUserTerms() {
    const auto uid = signedInUid();
    // The flag keeps a second pass out while the first is suspended at one of its waits; without
    // it both could read the same terms and give each of them information twice.
    if (!uid || creatingInformation_) {
        log_.error(QStringLiteral("Triggered createTermInformationForAllUserTerms without user"));
        co_return;
    }
    creatingInformation_ = true;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<WordIsar>> read = repo.getAllUserTermsWithoutInformation(deckCourse_.languagePair(), *uid);
        auto terms = co_await std::move(read);
        for (auto& term : terms) {
            const LanguagePair pair = WordIsarX::languagePair(term);
            TermInformation info;
            info.createdAt = clockPod().now();
            info.language = pair.originLanguage.languageCode;
            info.text = WordIsarX::displayText(term).trimmed();
            info.translation = WordIsarX::displayTranslation(term).trimmed();
            info.translationLanguage = pair.translationLanguage.languageCode;
            info.example = WordIsarX::displayExample(term).trimmed();
            info.lexicalCategory = TermLexicalCategory::unknown;
            // Turns the old score into a run of remembered answers, one "1" for every two points:
            // a score of 7 gives 7 / 2 = 3 and so "111", while 1, 0 and negative scores give an
            // empty text. The maximum with 0 is needed because a QString length must not be
            // negative.
            term.repetitions = QString(static_cast<qsizetype>(std::max<std::int64_t>(0, term.score / 2)), QLatin1Char('1'));
            term.information = std::move(info);
            QCoro::Task<void> link = repo.linkNewInformationToTerm(term);
            // Terms are linked one after another. If one fails the loop ends, and the terms linked
            // before it are not undone here.
            co_await std::move(link);
        }
    } catch (const std::exception& e) {
        // The error is logged and not passed on, so the deck load that called this goes on and
        // reads the deck again with whatever was completed.
        wordsServiceLogError(log_, QStringLiteral("Error creating term information for user terms"), e);
    }
    creatingInformation_ = false;
}

// The counts overlap: a term blank on both sides adds one to blankBoth, blankOrigin and
// blankTranslation. For three terms, one blank on both sides, one without a translation and one
// complete, they are 1, 1 and 2. It may run on a worker, so it reads nothing but the list it is
// given.
WordsService::DeckIntegrity WordsService::deckIntegrityOf(const std::vector<WordRef>& terms) {
    DeckIntegrity out;
    out.size = static_cast<std::int64_t>(terms.size());
    // Each side's display form is checked without being built, unless an entity in it might
    // decode to a blank.
    for (const auto& t : terms) {
        const bool text = LearningManagerHelper::hasDisplayableText(*t);
        const bool translation = LearningManagerHelper::hasDisplayableTranslation(*t);
        if (!text && !translation) ++out.blankBoth;
        if (!text) ++out.blankOrigin;
        if (!translation) ++out.blankTranslation;
        if (!t->information) ++out.missingInformation;
    }
    return out;
}

void WordsService::reportDeckIntegrityIssues(const LearningCourse& course, const DeckIntegrity& integrity) {
    // Structured bindings follow the order in which the fields are declared, not their names, so
    // reordering the fields of DeckIntegrity would silently swap these counts.
    const auto [size, blankBoth, blankOrigin, blankTranslation, missingInformation] = integrity;
    // Only a term blank on both sides triggers a report; the other counts are details of it and
    // stay unreported on their own.
    if (size == 0 || blankBoth == 0) return;
    const QString signature = QStringList{course.courseKeyValue(), QString::number(size), QString::number(blankBoth),
                                          QString::number(blankOrigin), QString::number(blankTranslation),
                                          QString::number(missingInformation)}
                                  .join(QLatin1Char('|'));
    // The same finding is reported once in the life of this service. The signature joins the
    // course key and all the counts, for example "key|120|2|2|5|0", so a reload with equal numbers
    // is silent and a change in any one of them reports again.
    if (reportedIntegritySignatures_.contains(signature)) return;
    reportedIntegritySignatures_.insert(signature);
    log_.warning(QStringLiteral("Learning deck integrity issue: deckSize=") + QString::number(size) +
                 QStringLiteral("; blankBoth=") + QString::number(blankBoth) + QStringLiteral("; missingInformation=") +
                 QString::number(missingInformation));
    termStoreEventsPod().logLearningDeckIntegrityIssue({.course = course,
                                                        .deckSize = size,
                                                        .blankBoth = blankBoth,
                                                        .blankOrigin = blankOrigin,
                                                        .blankTranslation = blankTranslation,
                                                        .missingInformation = missingInformation});
}

QCoro::Task<void> WordsService::listenCurrentDeck(QObject* context,
                                                  std::function<void(std::vector<WordIsar>)> onDeck) const {
    // The pair and the user are read once, when listening starts. Switching the deck to another
    // course later does not move this listener, and what it receives goes to the callback, not
    // into deck_.
    const LanguagePair pair = deckCourse_.languagePair();
    const QString uid = signedInUid().value_or(QString());
    WordsRepository repo;
    QCoro::Task<void> listening = repo.listenLanguageDeck(pair, uid, context, [onDeck](std::vector<WordIsar> terms) {
        for (auto& t : terms) hydrateTermInformationDictionaryIdsFromWord(t);
        onDeck(std::move(terms));
    });
    co_await std::move(listening);
}

QCoro::Task<void> WordsService::listenTerm(std::int64_t id, QObject* context,
                                           std::function<void(std::optional<WordIsar>)> onTerm) const {
    WordsRepository repo;
    QCoro::Task<void> listening = repo.listenTermWithLinks(id, context, [onTerm](std::optional<WordIsar> term) {
        // An empty term is passed on as empty, so the callback must be ready for one.
        onTerm(hydrated(std::move(term)));
    });
    co_await std::move(listening);
}

bool WordsService::belongsToDeckCourse(const WordIsar& term) const {
    // When both the deck's course and the term's course are saved, the ids alone decide, and a
    // term whose course is marked deleted does not belong. In all other cases the language pair is
    // compared with the course key.
    if (deckCourse_.id != kUnsavedRecordId && term.course && term.course->id != kUnsavedRecordId) {
        return term.course->id == deckCourse_.id && !term.course->deletedAt;
    }
    try {
        return LearningCourse::keysEqual(LanguagePairX::stringValue(WordIsarX::languagePair(term)),
                                         deckCourse_.courseKeyValue());
    } catch (const std::exception&) {
        // Working out the term's language pair can throw. Such a term is treated as not belonging,
        // so one bad record does not break the update of the deck.
        return false;
    }
}

void WordsService::syncSavedTermsIntoCurrentDeck(const std::vector<WordRef>& terms, bool appendIfMissing,
                                                 bool notify) {
    // Null and unsaved terms are skipped, since they have no id to find them by. When an id occurs
    // twice in the list, the later object wins, because insert replaces the earlier one.
    QHash<std::int64_t, WordRef> byId;
    for (const auto& t : terms) {
        if (t && t->id != kUnsavedRecordId) byId.insert(t->id, t);
    }
    if (byId.isEmpty()) return;
    // An answer saves the very objects the deck holds: then the list stays as it is (no
    // copy of the deck, and its lookup index is kept). Found by identity, without reading
    // the deck's terms.
    std::vector<const WordIsar*> saved;
    for (const auto& t : byId) saved.push_back(t.get());
    std::size_t held = 0;
    for (const auto& entry : *deck_) {
        // held grows only when the entry was found, as && skips the increment otherwise. With two
        // saved terms the first match makes it 1 and the second makes it 2, which ends the method
        // with deck and index untouched.
        if (std::find(saved.begin(), saved.end(), entry.get()) != saved.end() && ++held == saved.size()) return;
    }
    // The list itself is constant and may be held by others, so the changes are made on a copy of
    // its pointers and published through setDeck.
    auto deck = *deck_;
    // Holds the ids already in the new deck, so the second loop appends neither a term that was
    // just replaced nor the same id twice.
    QSet<std::int64_t> placed;
    bool changedAny = false;
    for (auto& entry : deck) {
        if (const auto it = byId.constFind(entry->id); it != byId.constEnd()) {
            entry = *it;
            placed.insert(entry->id);
            changedAny = true;
        }
    }
    if (appendIfMissing) {
        for (const auto& t : terms) {
            if (!t || t->id == kUnsavedRecordId || placed.contains(t->id)) continue;
            // Takes the object from byId and not t itself, so that with a repeated id the appended
            // object is the same one a replacement would have used.
            const WordRef& saved = byId[t->id];
            // The course is checked only for terms about to be added. A term that is already in
            // the deck is replaced without this check.
            if (!belongsToDeckCourse(*saved)) continue;
            deck.push_back(saved);
            placed.insert(t->id);
            changedAny = true;
        }
    }
    // Returning here keeps the lookup index, which setDeck would drop for nothing.
    if (!changedAny) return;
    setDeck(std::move(deck));
    if (notify) emit changed();
}

// ---- lookups ----

QCoro::Task<std::optional<WordIsar>> WordsService::getTerm(std::int64_t id) const {
    WordsRepository repo;
    QCoro::Task<std::optional<WordIsar>> read = repo.getById(id);
    auto term = co_await std::move(read);
    if (term) {
        // The links are loaded in a separate step, so that the term's information is present when
        // hydrated works on it.
        auto db = co_await repo.database();
        WordIsarLinks::load(*db, *term);
    }
    co_return hydrated(std::move(term));
}

QCoro::Task<std::vector<WordIsar>> WordsService::getTermsByIds(std::vector<std::int64_t> ids) const {
    // No ids means no query at all, and the answer is an empty list.
    if (ids.empty()) co_return std::vector<WordIsar>{};
    WordsRepository repo;
    QCoro::Task<std::vector<WordIsar>> read = repo.getAllByIds(std::move(ids));
    auto terms = co_await std::move(read);
    for (auto& t : terms) hydrateTermInformationDictionaryIdsFromWord(t);
    co_return terms;
}

QCoro::Task<std::optional<WordIsar>> WordsService::getTermByText(LanguagePair pair, QString text) const {
    const auto uid = signedInUid();
    if (!uid) co_return std::nullopt;
    WordsRepository repo;
    QCoro::Task<std::optional<WordIsar>> read = repo.getTermByText(text, pair, *uid);
    co_return hydrated(co_await std::move(read));
}

QCoro::Task<std::optional<WordIsar>> WordsService::getTermByRemoteSenseId(std::int64_t senseId,
                                                                         std::optional<LanguagePair> pair) const {
    const auto uid = signedInUid();
    // An invalid sense id gives no term without asking the database, the same result as having no
    // user.
    if (!uid || !normalizeRemoteSenseId(senseId)) co_return std::nullopt;
    WordsRepository repo;
    QCoro::Task<std::optional<WordIsar>> read =
        repo.getTermByRemoteSenseIdForPair(pair.value_or(currentLanguagePair()), senseId, *uid);
    co_return hydrated(co_await std::move(read));
}

QCoro::Task<std::optional<WordIsar>> WordsService::getTermForInformation(TermInformation information) const {
    // The sense id is tried first, within the current language pair. Having no valid sense id, or
    // finding nothing with it, leads on to the search by the information record.
    if (const auto sense = normalizeRemoteSenseId(information.dictionarySenseId)) {
        QCoro::Task<std::optional<WordIsar>> bySense = getTermByRemoteSenseId(*sense, currentLanguagePair());
        auto found = co_await std::move(bySense);
        if (found) co_return found;
    }
    WordsRepository repo;
    QCoro::Task<std::optional<WordIsar>> read = repo.getTermByInformation(information);
    co_return hydrated(co_await std::move(read));
}

// Searches from the most exact key to the loosest: the sense id within the pair, then the linked
// information, then the text. Each step runs only if the one before found nothing. The last one
// does not look at the translation, so a term with the same text but another translation can be
// the answer.
QCoro::Task<std::optional<WordIsar>> WordsService::findExistingTermForTermInfo(LanguagePair pair,
                                                                              TermInformation information) const {
    if (const auto sense = normalizeRemoteSenseId(information.dictionarySenseId)) {
        QCoro::Task<std::optional<WordIsar>> bySense = getTermByRemoteSenseId(*sense, pair);
        auto found = co_await std::move(bySense);
        if (found) co_return found;
    }
    WordsRepository repo;
    QCoro::Task<std::optional<WordIsar>> linked = repo.getTermByInformation(information);
    auto term = co_await std::move(linked);
    if (term) co_return hydrated(std::move(term));
    const QString text = information.text.trimmed();
    // A blank text is no usable key, so the search ends here instead of matching on nothing.
    if (text.isEmpty()) co_return std::nullopt;
    QCoro::Task<std::optional<WordIsar>> byText = getTermByText(pair, text);
    co_return co_await std::move(byText);
}

// Works on the memory index alone and gives back the deck's own object, or null. A sense id that
// is valid but not in the deck does not end the search: the texts are still tried if both are
// given.
WordRef WordsService::findExistingTermInCurrentDeck(std::optional<std::int64_t> remoteSenseId,
                                                    std::optional<QString> text,
                                                    std::optional<QString> textTranslate) const {
    const auto& index = deckIndex();
    if (const auto sense = normalizeRemoteSenseId(remoteSenseId)) {
        if (const auto it = index.bySense.constFind(*sense); it != index.bySense.constEnd()) return *it;
    }
    if (text && textTranslate) {
        // Blanks around the given texts do not matter: " Haus " with "House" looks up the key made
        // of "haus" and "house". A text of blanks only becomes empty and is not looked up.
        const QString t = text->trimmed().toLower();
        const QString tr = textTranslate->trimmed().toLower();
        if (!t.isEmpty() && !tr.isEmpty()) {
            if (const auto it = index.byTexts.constFind(lowerKey(t, tr)); it != index.byTexts.constEnd()) return *it;
        }
    }
    return nullptr;
}

bool WordsService::isTermAlreadyInDeck(std::optional<std::int64_t> remoteSenseId, std::optional<QString> text,
                                       std::optional<QString> textTranslate) const {
    // The checks run before the lookup, so a wrong call throws instead of answering false, which a
    // caller could take for "not in the deck". Accepted are a valid sense id, both texts, or all
    // three; one text alone is refused even together with a sense id.
    if ((text && text->isEmpty()) || (textTranslate && textTranslate->isEmpty())) {
        throw ArgumentError(QStringLiteral("text and textTranslate cannot be empty strings."));
    }
    if (text.has_value() != textTranslate.has_value()) {
        throw ArgumentError(
            QStringLiteral("When DictionaryTerm is not provided, both text and textTranslate must be provided together."));
    }
    const auto sense = normalizeRemoteSenseId(remoteSenseId);
    if (!sense && !text) {
        throw ArgumentError(QStringLiteral("Provide remoteSenseId or a DictionaryTerm or both text and textTranslate."));
    }
    // With texts given, both keys are tried, so a term saved without a sense id is still
    // recognised by its texts.
    if (text || !sense) return findExistingTermInCurrentDeck(remoteSenseId, text, textTranslate) != nullptr;
    return findExistingTermInCurrentDeck(sense) != nullptr;
}

// ---- saving ----

QCoro::Task<std::optional<LearningCourse>> WordsService::ensureCourse(LanguagePair pair) const {
    // A failure is logged and becomes an empty result, not an exception. The savers below pass
    // that on, so a term can still be created with no course set.
    std::optional<LearningCourse> out;
    try {
        QCoro::Task<LearningCourse> ensure = courses()->ensureCourse(pair);
        out = co_await std::move(ensure);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Failed to ensure course for ") + LanguagePairX::stringValue(pair), e);
    }
    co_return out;
}

QCoro::Task<std::optional<LearningCourse>> WordsService::ensureLearningCourse(LearningCourse course) const {
    std::optional<LearningCourse> out;
    try {
        QCoro::Task<LearningCourse> ensure =
            courses()->ensureCourseByCodes(course.learningLanguageCode, course.translationLanguageCode);
        out = co_await std::move(ensure);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Failed to ensure course for ") + course.courseKeyValue(), e);
    }
    co_return out;
}

QCoro::Task<WordRef> WordsService::saveTermWithInformation(WordIsarSource source, TermInformation information) {
    const LanguagePair pair = currentLanguagePair();
    const auto uid = signedInUid();
    if (!uid) throw AppError(QStringLiteral("User not found"));
    // The resolved ids are written into the information here and into the term below, so the two
    // records agree on which dictionary entry they mean.
    const auto ids = resolveRemoteDictionaryIds(information);
    information.dictionarySenseId = ids.senseId;
    information.dictionaryResultId = ids.lexemeId;
    QCoro::Task<std::optional<LearningCourse>> ensuring = ensureCourse(pair);
    const auto course = co_await std::move(ensuring);
    WordIsar term = WordIsar::create(*uid, {.course = course,
                                            .languagePair = pair,
                                            .remoteLexemeId = ids.lexemeId,
                                            .remoteSenseId = ids.senseId,
                                            .source = source});
    term.information = std::move(information);
    WordsRepository repo;
    QCoro::Task<WordIsar> saving = repo.saveTermWithInformation(std::move(term));
    WordIsar saved = co_await std::move(saving);
    // An existing term that the deck already shows keeps its object.
    for (const auto& entry : *deck_) {
        // Returning the deck's object keeps a single shared object per stored term. Callers that
        // already hold it go on seeing the changes made through it.
        if (entry->id == saved.id) co_return entry;
    }
    hydrateTermInformationDictionaryIdsFromWord(saved);
    auto ref = std::make_shared<WordIsar>(std::move(saved));
    syncSavedTermsIntoCurrentDeck({ref}, true, true);
    co_return ref;
}

QCoro::Task<std::vector<WordRef>> WordsService::saveWordsWithInformation(WordIsarSource source,
                                                                         std::vector<TermSaveItem> items,
                                                                         std::optional<LearningCourse> learningCourse) {
    if (items.empty()) co_return std::vector<WordRef>{};
    // A given course sets the language pair for all items; otherwise the pair of the current deck
    // is used. Terms of another course are still saved, but the later deck update does not append
    // them.
    const LanguagePair pair = learningCourse ? learningCourse->languagePair() : currentLanguagePair();
    const auto uid = signedInUid();
    if (!uid) {
        log_.error(QStringLiteral("User not found"));
        co_return std::vector<WordRef>{};
    }
    std::vector<WordRef> terms;
    try {
        std::optional<LearningCourse> course;
        if (learningCourse) {
            QCoro::Task<std::optional<LearningCourse>> ensuring = ensureLearningCourse(*learningCourse);
            course = co_await std::move(ensuring);
        } else {
            QCoro::Task<std::optional<LearningCourse>> ensuring = ensureCourse(pair);
            course = co_await std::move(ensuring);
        }
        for (auto& item : items) {
            // An item may bring its own sense and lexeme ids; they are resolved together with
            // those in its information, and the result is again written to both records.
            const auto ids = resolveRemoteDictionaryIds(item.termInfo, item.remoteSenseId, item.remoteLexemeId);
            item.termInfo.dictionarySenseId = ids.senseId;
            item.termInfo.dictionaryResultId = ids.lexemeId;
            WordIsar term = WordIsar::create(*uid, {.course = course,
                                                    .languagePair = pair,
                                                    .remoteLexemeId = ids.lexemeId,
                                                    .remoteSenseId = ids.senseId,
                                                    .source = source});
            term.information = item.termInfo;
            terms.push_back(std::make_shared<WordIsar>(std::move(term)));
        }
        QCoro::Task<void> saving = saveTermsList(terms);
        co_await std::move(saving);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error saving words with information"), e);
        // The objects may not be stored at this point, so none is handed out. An empty result
        // therefore means an error, no user or no items, and the caller cannot tell which.
        terms.clear();
    }
    co_return terms;
}

QCoro::Task<void> WordsService::saveTermsList(std::vector<WordRef> terms) {
    log_.debug(QStringLiteral("Saving list of words"));
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<std::int64_t>> saving = repo.saveList(copies(terms));
        const auto ids = co_await std::move(saving);
        // The repository worked on copies, so the ids it assigned are carried back to the shared
        // objects by position. Without this, new terms would keep the unsaved id and the deck
        // update below would skip them. The double bound guards against lists of different length.
        for (std::size_t i = 0; i < terms.size() && i < ids.size(); ++i) terms[i]->id = ids[i];
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error saving list of words"), e);
        failed = true;
    }
    // The cause stays in the log line above; the screens receive only the general error. Throwing
    // here also leaves the deck as it was.
    if (failed) throw unknownError();
    syncSavedTermsIntoCurrentDeck(terms, true, true);
}

QCoro::Task<void> WordsService::saveTermChanges(WordRef term) {
    log_.debug(QStringLiteral("Saving word ") + term->toString());
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::int64_t> saving = repo.save(*term);
        co_await std::move(saving);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error saving word: ") + term->toString(), e);
        failed = true;
    }
    if (failed) throw unknownError();
    // Does not append, so saving a change to a term of another course does not bring it into this
    // deck.
    syncSavedTermsIntoCurrentDeck({term}, false, true);
}

QCoro::Task<void> WordsService::markAsLearned(WordRef term) {
    // The object is changed before the save, because the save writes its present state.
    term->markAsLearned();
    QCoro::Task<void> saving = saveTermChanges(term);
    co_await std::move(saving);
}

QCoro::Task<void> WordsService::markAsRevisionNeeded(WordRef term) {
    term->markAsRevisionNeeded();
    QCoro::Task<void> saving = saveTermChanges(term);
    co_await std::move(saving);
}

QCoro::Task<void> WordsService::saveMarkedList(std::vector<WordRef> terms, QString failureLine) {
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<std::int64_t>> saving = repo.saveList(copies(terms));
        co_await std::move(saving);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, failureLine, e);
        failed = true;
    }
    if (failed) throw unknownError();
    // Reached only after the whole list was saved. Unlike the single-term path it reads the deck
    // anew, so the deck then holds new objects and no longer the ones passed in.
    QCoro::Task<void> reload = reloadDeck();
    co_await std::move(reload);
}

QCoro::Task<void> WordsService::markWordsAsLearned(std::vector<WordRef> terms) {
    if (terms.empty()) co_return;
    for (auto& t : terms) t->markAsLearned();
    QCoro::Task<void> saving = saveMarkedList(std::move(terms), QStringLiteral("Error marking words as learned"));
    co_await std::move(saving);
}

QCoro::Task<void> WordsService::markWordsAsRevisionNeeded(std::vector<WordRef> terms) {
    if (terms.empty()) co_return;
    for (auto& t : terms) t->markAsRevisionNeeded();
    QCoro::Task<void> saving =
        saveMarkedList(std::move(terms), QStringLiteral("Error marking words as revision needed"));
    co_await std::move(saving);
}

// ---- answers ----

void WordsService::recordAnswer(WordIsar& term, TermRepetition answer) const {
    // Changes the term in memory only; the caller has to save it. The scheduler is made for this
    // term, so its settings can differ from one term's user to another's.
    const MemoryScheduler scheduler = schedulerFactory_(term);
    // The term's own step for the answer is handed over as a callback, so the scheduler's
    // recordAnswer can place it among its own changes. The callback refers to the term without
    // owning it and must not outlive it.
    scheduler.recordAnswer(term, answer, [&term, answer] {
        switch (answer) {
            case TermRepetition::remember: term.remember(); break;
            case TermRepetition::almost: term.almostRemember(); break;
            case TermRepetition::matchPairs: term.matchPairsRemember(); break;
            case TermRepetition::dontRemember: term.dontRemember(); break;
            case TermRepetition::learned: term.markAsLearned(); break;
        }
    });
}

QCoro::Task<void> WordsService::saveLearningProgressTerms(std::vector<WordRef> terms) {
    if (terms.empty()) co_return;
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<std::int64_t>> saving = repo.saveList(copies(terms));
        co_await std::move(saving);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error saving learning progress words: ") + termsText(terms), e);
        failed = true;
    }
    if (failed) throw unknownError();
    // Neither appends nor signals: a lesson saves after its answers, and a changed() here would
    // make listeners redo their work each time. Code that needs the screens refreshed has to see
    // to it itself.
    syncSavedTermsIntoCurrentDeck(terms, false, false);
}

QCoro::Task<std::int64_t> WordsService::saveAnswer(std::vector<WordRef> terms, FlashcardsSession record) {
    QCoro::Task<std::shared_ptr<isar::Isar>> opening = isarServicePod().isar();
    const auto db = co_await std::move(opening);
    std::vector<WordIsar> plain = copies(terms);
    // The preparation comes before the transaction, which keeps the work inside it down to the two
    // writes.
    WordsRepository::prepareList(*db, plain);
    FlashcardsSessionsRepository::prepareForSave(*db, record);
    // The terms' progress and the session record share one transaction, so a failure in either
    // leaves neither stored. The exception goes to the caller, and the signal and deck update
    // below do not happen.
    const std::int64_t id = db->writeTxn([&] {
        WordsRepository::writeProgressWithin(*db, std::move(plain));
        return FlashcardsSessionsRepository::writeWithin(*db, std::move(record));
    });
    // Sent only after the transaction has ended, so a sync started by the signal can find the new
    // records.
    WordsSyncRepository::notifyLocalChange();
    syncSavedTermsIntoCurrentDeck(terms, false, false);
    co_return id;
}

QCoro::Task<void> WordsService::rememberTerm(WordRef term) {
    // The answer is applied to the shared object first, and the save then writes the result. The
    // other single-answer methods follow the same two steps and differ only in the answer.
    recordAnswer(*term, TermRepetition::remember);
    QCoro::Task<void> saving = saveLearningProgressTerms({term});
    co_await std::move(saving);
}

QCoro::Task<void> WordsService::almostRememberTerm(WordRef term) {
    recordAnswer(*term, TermRepetition::almost);
    QCoro::Task<void> saving = saveLearningProgressTerms({term});
    co_await std::move(saving);
}

QCoro::Task<void> WordsService::dontRememberTerm(WordRef term) {
    recordAnswer(*term, TermRepetition::dontRemember);
    QCoro::Task<void> saving = saveLearningProgressTerms({term});
    co_await std::move(saving);
}

QCoro::Task<void> WordsService::applyLearningProgressChanges(std::vector<LearningProgressChange> changes) {
    if (changes.empty()) co_return;
    std::vector<WordRef> terms;
    for (const auto& change : changes) {
        TermRepetition answer = TermRepetition::remember;
        switch (change.type) {
            case LearningProgressChangeType::remember: answer = TermRepetition::remember; break;
            case LearningProgressChangeType::almost: answer = TermRepetition::almost; break;
            case LearningProgressChangeType::matchPairsRemember: answer = TermRepetition::matchPairs; break;
            case LearningProgressChangeType::dontRemember: answer = TermRepetition::dontRemember; break;
        }
        // Changes are applied in the order given, once for each change, so two answers for one
        // word both count. For A remembered, B almost and A not remembered there are three calls,
        // but the list to save is just A and B.
        recordAnswer(*change.word, answer);
        // Compares the pointers, not the ids, so the same object is written once, with the state
        // it has after its last answer.
        if (std::find(terms.begin(), terms.end(), change.word) == terms.end()) terms.push_back(change.word);
    }
    QCoro::Task<void> saving = saveLearningProgressTerms(std::move(terms));
    co_await std::move(saving);
}

QCoro::Task<void> WordsService::restoreLearningProgress(WordRef term, WordProgressSnapshot snapshot) {
    // The restored values are saved by the same quiet path as an answer, so no signal is sent and
    // a term outside the deck is not added.
    snapshot.restore(*term);
    QCoro::Task<void> saving = saveLearningProgressTerms({term});
    co_await std::move(saving);
}

// ---- deleting ----

QCoro::Task<void> WordsService::deleteWords(std::vector<std::int64_t> ids, bool deletedOnServer) {
    // Removes the terms from the database and their audio files from storage, in that order. It
    // neither updates the deck nor hides errors: a failed transaction is logged and thrown on
    // unchanged.
    if (ids.empty()) co_return;
    log_.debug(QStringLiteral("Deleting ") + QString::number(ids.size()) + QStringLiteral(" words"));
    std::exception_ptr failure;
    TermDeletion::Outcome outcome;
    try {
        QCoro::Task<std::shared_ptr<isar::Isar>> opening = isarServicePod().isar();
        auto db = co_await std::move(opening);
        // deletedOnServer is passed on inverted, so the last argument is true for a deletion that
        // starts on this device.
        outcome = db->writeTxn([&] { return TermDeletion::deleteTerms(*db, ids, !deletedOnServer); });
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error deleting words: ") + idsText(ids), e);
        failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    // The outcome names the terms that were really deleted, which may be fewer than were asked
    // for. If there were none, no files are touched and the sync is not signalled.
    if (outcome.deletedTermIds.empty()) co_return;
    // The files go only once the rows are gone for good.
    try {
        QCoro::Task<int> files = fileSystemServicePod().deleteTermsAudiosByIds(outcome.deletedTermIds);
        co_await std::move(files);
    } catch (const std::exception& e) {
        // The rows are already gone, so leftover files are only logged; the sync must still hear
        // of the deletion below.
        wordsServiceLogError(log_, QStringLiteral("Error deleting pronunciation files of deleted words"), e);
    }
    WordsSyncRepository::notifyLocalChange();
    log_.debug(QStringLiteral("Successfully deleted ") + QString::number(outcome.deletedTermIds.size()) +
               QStringLiteral(" words"));
}

void WordsService::startReload() {
    // The service is a parameter, not a capture, because the lambda object is gone once this
    // statement ends. Parameters are kept in the coroutine's own frame, while captures would
    // dangle after the first wait. self is a plain pointer, so the service has to outlive the
    // reload.
    [[maybe_unused]] QCoro::Task<void> reload = [](WordsService* self) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> r = self->reloadDeck();
            co_await std::move(r);
        } catch (const std::exception& e) {
            // No one waits for this reload, so an error that left the coroutine would reach
            // nobody; the log is its only trace.
            wordsServiceLogError(self->log_, QStringLiteral("Deck reload after deletion failed"), e);
        }
    }(this);
}

// For deletions started from a screen: the user sees a failure as a toast and the caller gets no
// exception. After success the reload starts in the background, so the returned task can end while
// the deck still shows the deleted terms.
QCoro::Task<void> WordsService::deleteWithToast(std::vector<std::int64_t> ids, QString failureLine) {
    bool failed = false;
    try {
        QCoro::Task<void> deleting = deleteWords(std::move(ids));
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, failureLine, e);
        failed = true;
    }
    if (failed) {
        toastPresenterPod().showTranslatedErrorToast(AppError::kUnknownKey);
        co_return;
    }
    startReload();
}

QCoro::Task<void> WordsService::deleteTerm(WordRef term) {
    log_.debug(QStringLiteral("Deleting term ") + term->toString());
    // A term that was never saved yields an empty id list, so nothing is deleted and the reload
    // simply runs.
    QCoro::Task<void> deleting = deleteWithToast(idsOf({term}), QStringLiteral("Error deleting term ") + term->toString());
    co_await std::move(deleting);
}

QCoro::Task<void> WordsService::deleteTerms(std::vector<WordRef> terms) {
    if (terms.empty()) co_return;
    log_.debug(QStringLiteral("Deleting ") + QString::number(terms.size()) + QStringLiteral(" terms"));
    QCoro::Task<void> deleting =
        deleteWithToast(idsOf(terms), QStringLiteral("Error deleting selected terms: ") + termsText(terms));
    co_await std::move(deleting);
}

QCoro::Task<void> WordsService::deleteUserTerms() {
    log_.debug(QStringLiteral("Deleting user terms"));
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<WordIsar>> read = repo.getAllWordsByUser(signedInUid().value_or(QString()));
        std::vector<std::int64_t> ids;
        for (const auto& t : co_await std::move(read)) ids.push_back(t.id);
        QCoro::Task<void> deleting = deleteWords(std::move(ids));
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error deleting user terms"), e);
        failed = true;
    }
    if (failed) throw unknownError();
    // Started only when the deletion succeeded, and not awaited: the caller goes on while the deck
    // is still being read.
    startReload();
}

QCoro::Task<void> WordsService::deleteAllUserLanguagePairTerms(std::optional<LanguagePair> pair) {
    const LanguagePair p = pair.value_or(currentLanguagePair());
    const QString pairText = LanguagePairX::stringValue(p);
    log_.debug(QStringLiteral("Deleting all user words for language pair ") + pairText);
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<WordIsar>> read = repo.getLanguageDeck(signedInUid().value_or(QString()), p);
        std::vector<std::int64_t> ids;
        for (const auto& t : co_await std::move(read)) ids.push_back(t.id);
        QCoro::Task<void> deleting = deleteWords(std::move(ids));
        co_await std::move(deleting);
        // Awaited inside the try block, so the task ends with the deck up to date. A failing
        // reload is therefore reported like a failed deletion, although the terms are already gone
        // by then.
        QCoro::Task<void> reload = reloadDeck();
        co_await std::move(reload);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error deleting all user terms for ") + pairText, e);
        failed = true;
    }
    if (failed) throw unknownError();
}

QCoro::Task<void> WordsService::deleteAllUserLearningCourseTerms(LearningCourse course) {
    const QString key = course.courseKeyValue();
    log_.debug(QStringLiteral("Deleting all user words for learning course ") + key);
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<WordIsar>> read =
            repo.getLanguageDeck(signedInUid().value_or(QString()), std::nullopt, course.id);
        std::vector<std::int64_t> ids;
        for (const auto& t : co_await std::move(read)) ids.push_back(t.id);
        QCoro::Task<void> deleting = deleteWords(std::move(ids));
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error deleting all user terms for ") + key, e);
        failed = true;
    }
    if (failed) throw unknownError();
    // All terms of the deck's course are gone, so the deck is emptied directly and no read is
    // needed. The first test keeps two unsaved courses from matching through their shared unsaved
    // id. For any other course the deck stays as it is.
    if (deckCourse_.id != kUnsavedRecordId && deckCourse_.id == course.id) {
        setDeck({});
        emit changed();
    }
}

QCoro::Task<void> WordsService::deleteWordsByWordListId(std::int64_t wordListId) {
    const QString idText = QString::number(wordListId);
    log_.debug(QStringLiteral("Deleting all words for word list ID: ") + idText);
    bool failed = false;
    try {
        WordsRepository repo;
        QCoro::Task<std::vector<WordIsar>> read = repo.getWordsByWordListId(wordListId);
        std::vector<std::int64_t> ids;
        for (const auto& t : co_await std::move(read)) ids.push_back(t.id);
        // An empty or unknown word list is no error: the method returns before the deletion and
        // also skips the reload.
        if (ids.empty()) {
            log_.info(QStringLiteral("No words found for word list ID: ") + idText);
            co_return;
        }
        // Taken before the ids are moved away, since the log line below needs the number after the
        // vector has been given up.
        const auto count = ids.size();
        QCoro::Task<void> deleting = deleteWords(std::move(ids));
        co_await std::move(deleting);
        QCoro::Task<void> reload = reloadDeck();
        co_await std::move(reload);
        log_.debug(QStringLiteral("Successfully deleted ") + QString::number(count) +
                   QStringLiteral(" words from word list ID: ") + idText);
    } catch (const std::exception& e) {
        wordsServiceLogError(log_, QStringLiteral("Error deleting words for word list ID: ") + idText, e);
        failed = true;
    }
    if (failed) throw unknownError();
}

// ---- demonstration ----

QCoro::Task<WordRef> WordsService::getOrCreateDemonstrationTerm() {
    const LanguagePair pair = currentLanguagePair();
    QCoro::Task<std::optional<LearningCourse>> ensuring = ensureCourse(pair);
    const auto course = co_await std::move(ensuring);
    const Instant now = clockPod().now();
    // Due three seconds from now, so the term is not due yet when it is handed out but becomes so
    // shortly after.
    const Instant due = Instant::fromMicros(now.micros + 3 * Instant::kMicrosPerSecond);
    // The term lives in this map only, one for each language pair, and is not written to the
    // database here. A repeated call gives back the same object with its progress put back, since
    // a demonstration may have changed it.
    if (const auto it = demonstrationTerms_.constFind(pair); it != demonstrationTerms_.constEnd()) {
        const WordRef term = *it;
        term->repetitions = QStringLiteral("001010");
        term->nextRepetitionDate = due;
        term->lastRepetitionDate = now;
        co_return term;
    }
    // Works without a signed-in user too; the user id is then an empty text.
    WordIsar term = WordIsar::create(signedInUid().value_or(QString()),
                                     {.course = course, .languagePair = pair, .repetitions = QStringLiteral("001010")});
    term.nextRepetitionDate = due;
    TermInformation info;
    info.createdAt = now;
    info.language = pair.originLanguage.languageCode;
    info.text = QStringLiteral("Spaced Repetition");
    info.translation = QStringLiteral("Spaced Repetition");
    info.translationLanguage = pair.translationLanguage.languageCode;
    info.example = QStringLiteral("We are learning spaced repetition!");
    info.lexicalCategory = TermLexicalCategory::phrase;
    term.information = std::move(info);
    auto ref = std::make_shared<WordIsar>(std::move(term));
    // The map and the caller share one object, so what a demonstration does to it is still there
    // at the next call, until the reset above.
    demonstrationTerms_.insert(pair, ref);
    co_return ref;
}

}  // namespace tavirol
