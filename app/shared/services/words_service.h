#pragma once
// WordsService: the signed-in user's terms, and the deck, the in-memory list of every term
// of one learning course (the deck course) that screens, the lesson engine and statistics
// read without a query. The deck holds the very term objects lesson cards hold; loads and
// merges replace the list as a whole and never edit it, so a reader holding the previous
// list is never disturbed. ProfileService decides the course; this service only loads it.
//
// Deck loads are keyed by user and course ("uid|localId", else the normalised course key in
// lower case): a request for the key of the running load shares it, a forced request waits
// for it and loads once more, and of loads for different keys only the newest (by
// generation) changes the deck. Logs go to the group "words_service_pod".
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/managers/memory_scheduler.h"
#include "shared/managers/repetition_action.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/managers/word_progress_snapshot.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_isar_sort_by.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/shared_run.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// A call with a combination of arguments the operation does not accept.
class ArgumentError : public AppError {
public:
    using AppError::AppError;
};

// A counted answer of a match-pairs card (or any card) for one term.
struct LearningProgressChange {
    WordRef word;
    LearningProgressChangeType type = LearningProgressChangeType::remember;
};

// One term of a batch: its details and explicit dictionary ids, which win over those of
// the details.
struct TermSaveItem {
    TermInformation termInfo;
    std::optional<std::int64_t> remoteSenseId;
    std::optional<std::int64_t> remoteLexemeId;
};

class WordsService : public QObject {
    Q_OBJECT
public:
    using SchedulerFactory = std::function<MemoryScheduler(const WordIsar&)>;

    // The scheduler factory builds the memory scheduler of a term for each recorded
    // answer; by default from remote configuration for the term's user.
    explicit WordsService(SchedulerFactory schedulerFactory = {});

    // ---- the deck ----
    const std::vector<WordRef>& currentDeck() const { return *deck_; }
    // The same list, shared: it is never changed, only replaced, so a worker may read it.
    std::shared_ptr<const std::vector<WordRef>> sharedDeck() const { return deck_; }
    std::vector<WordRef> currentDeckSorted() const;
    const LearningCourse& deckCourse() const { return deckCourse_; }
    LanguagePair currentLanguagePair() const { return deckCourse_.languagePair(); }
    WordIsarSortBy sortBy() const { return sortBy_; }
    void setSortBy(WordIsarSortBy sort);
    bool isDeckLoading() const { return isDeckLoading_; }
    bool isDeckLoaded() const { return isDeckLoaded_; }

    // The key of a user's deck of a course.
    static QString deckLoadKey(const QString& userId, const LearningCourse& course);

    QCoro::Task<void> loadDeckForCourse(LearningCourse course, bool force = false);
    QCoro::Task<void> reloadDeck();
    void clearDeckForUnresolvedCourse();
    QCoro::Task<std::vector<WordIsar>> getDeckForCourse(LearningCourse course) const;
    // Calls `onDeck` with the deck course's stored terms (dictionary ids filled) now and
    // after every change of the terms, while `context` lives.
    QCoro::Task<void> listenCurrentDeck(QObject* context, std::function<void(std::vector<WordIsar>)> onDeck) const;
    // The stored term with its course, information and dictionary ids, now and after every
    // change of it or of its information record, while `context` lives.
    QCoro::Task<void> listenTerm(std::int64_t id, QObject* context,
                                 std::function<void(std::optional<WordIsar>)> onTerm) const;
    // Puts saved terms in place of the deck's entries of the same id (and appends those of
    // the deck course that are missing, when asked); replaces the list.
    void syncSavedTermsIntoCurrentDeck(const std::vector<WordRef>& terms, bool appendIfMissing = false,
                                       bool notify = true);

    // ---- lookups ----
    QCoro::Task<std::optional<WordIsar>> getTerm(std::int64_t id) const;
    QCoro::Task<std::vector<WordIsar>> getTermsByIds(std::vector<std::int64_t> ids) const;
    QCoro::Task<std::optional<WordIsar>> getTermByText(LanguagePair pair, QString text) const;
    QCoro::Task<std::optional<WordIsar>> getTermByRemoteSenseId(std::int64_t senseId,
                                                               std::optional<LanguagePair> pair = std::nullopt) const;
    QCoro::Task<std::optional<WordIsar>> getTermForInformation(TermInformation information) const;
    QCoro::Task<std::optional<WordIsar>> findExistingTermForTermInfo(LanguagePair pair,
                                                                    TermInformation information) const;
    // From the deck in memory; never throws.
    WordRef findExistingTermInCurrentDeck(std::optional<std::int64_t> remoteSenseId = std::nullopt,
                                          std::optional<QString> text = std::nullopt,
                                          std::optional<QString> textTranslate = std::nullopt) const;
    // Throws std::invalid_argument for a wrong combination of arguments.
    bool isTermAlreadyInDeck(std::optional<std::int64_t> remoteSenseId = std::nullopt,
                             std::optional<QString> text = std::nullopt,
                             std::optional<QString> textTranslate = std::nullopt) const;

    // ---- saving ----
    // The stored term, or the user's term of the same sense in the same course. Throws
    // AppError("User not found") when nobody is signed in.
    QCoro::Task<WordRef> saveTermWithInformation(WordIsarSource source, TermInformation information);
    // The new terms; an empty list on any failure (logged).
    QCoro::Task<std::vector<WordRef>> saveWordsWithInformation(WordIsarSource source, std::vector<TermSaveItem> items,
                                                              std::optional<LearningCourse> learningCourse = std::nullopt);
    // Throws AppError("common.errors.unknown") on failure.
    QCoro::Task<void> saveTermsList(std::vector<WordRef> terms);
    QCoro::Task<void> markAsLearned(WordRef term);
    QCoro::Task<void> markAsRevisionNeeded(WordRef term);
    QCoro::Task<void> markWordsAsLearned(std::vector<WordRef> terms);
    QCoro::Task<void> markWordsAsRevisionNeeded(std::vector<WordRef> terms);

    // ---- answers (the term object changes in place; saved; merged without notifying) ----
    QCoro::Task<void> rememberTerm(WordRef term);
    QCoro::Task<void> almostRememberTerm(WordRef term);
    QCoro::Task<void> dontRememberTerm(WordRef term);
    QCoro::Task<void> applyLearningProgressChanges(std::vector<LearningProgressChange> changes);
    QCoro::Task<void> restoreLearningProgress(WordRef term, WordProgressSnapshot snapshot);
    // One answer in parts: scores the term object in place (unsaved), then saves the scored
    // terms and the lesson record in one write transaction and gives the record's id. A
    // failure stores nothing and is passed on.
    void scoreAnswer(WordIsar& term, TermRepetition answer) const { recordAnswer(term, answer); }
    QCoro::Task<std::int64_t> saveAnswer(std::vector<WordRef> terms, FlashcardsSession record);

    // ---- deleting ----
    // Tombstones (unless the server deleted them), unlinking from word lists, the terms,
    // their information and orphaned information in one write transaction; then the cached
    // pronunciation files and one local-change signal. A failure changes nothing and is
    // passed on.
    QCoro::Task<void> deleteWords(std::vector<std::int64_t> ids, bool deletedOnServer = false);
    // These two show the error toast themselves and never throw.
    QCoro::Task<void> deleteTerm(WordRef term);
    QCoro::Task<void> deleteTerms(std::vector<WordRef> terms);
    // These throw AppError("common.errors.unknown"); deleting all of the user's terms leaves
    // the toast to its caller.
    QCoro::Task<void> deleteUserTerms();
    QCoro::Task<void> deleteAllUserLanguagePairTerms(std::optional<LanguagePair> pair = std::nullopt);
    QCoro::Task<void> deleteAllUserLearningCourseTerms(LearningCourse course);
    QCoro::Task<void> deleteWordsByWordListId(std::int64_t wordListId);

    // The unsaved term of the spaced-repetition demonstration, one per pair.
    QCoro::Task<WordRef> getOrCreateDemonstrationTerm();

signals:
    // The deck, its course, its flags or the sort changed.
    void changed();

private:
    QCoro::Task<void> runLoad(LearningCourse course, QString key, std::uint64_t generation,
                              std::shared_ptr<SharedRun> load);
    QCoro::Task<void> loadDeck(LearningCourse course, QString key, std::uint64_t generation);
    // The deck course's terms read straight into shared records, `finish` run over them on
    // the thread that read them.
    QCoro::Task<std::vector<WordRef>> getSharedDeckForCourse(LearningCourse course, SharedTermsFinish finish) const;
    QCoro::Task<void> createTermInformationForAllUserTerms();
    // Counts of a deck's terms without displayable content (any thread).
    struct DeckIntegrity {
        std::int64_t size = 0;
        std::int64_t blankBoth = 0;
        std::int64_t blankOrigin = 0;
        std::int64_t blankTranslation = 0;
        std::int64_t missingInformation = 0;
    };
    static DeckIntegrity deckIntegrityOf(const std::vector<WordRef>& terms);
    void reportDeckIntegrityIssues(const LearningCourse& course, const DeckIntegrity& integrity);
    bool belongsToDeckCourse(const WordIsar& term) const;
    static bool isSameLearningCourse(const LearningCourse& a, const LearningCourse& b);
    QCoro::Task<std::optional<LearningCourse>> ensureCourse(LanguagePair pair) const;
    QCoro::Task<std::optional<LearningCourse>> ensureLearningCourse(LearningCourse course) const;
    void recordAnswer(WordIsar& term, TermRepetition answer) const;
    QCoro::Task<void> saveLearningProgressTerms(std::vector<WordRef> terms);
    QCoro::Task<void> saveTermChanges(WordRef term);
    QCoro::Task<void> saveMarkedList(std::vector<WordRef> terms, QString failureLine);
    QCoro::Task<void> deleteWithToast(std::vector<std::int64_t> ids, QString failureLine);
    void startReload();
    // Every change of the deck list goes through here (it drops the lookup index).
    void setDeck(std::vector<WordRef> deck);
    struct DeckIndex;
    const DeckIndex& deckIndex() const;

    SchedulerFactory schedulerFactory_;
    // The service's own courses service (made on first use).
    std::shared_ptr<LearningCoursesService> courses() const;
    mutable std::shared_ptr<LearningCoursesService> courses_;
    WordIsarSortBy lastStoredSort_ = WordIsarSortBy::createDateDesc;
    std::shared_ptr<const std::vector<WordRef>> deck_ = std::make_shared<const std::vector<WordRef>>();
    // Built on the first lookup after the deck list changed.
    mutable std::shared_ptr<const DeckIndex> deckIndex_;
    LearningCourse deckCourse_;
    WordIsarSortBy sortBy_ = WordIsarSortBy::createDateDesc;
    bool isDeckLoading_ = false;
    bool isDeckLoaded_ = false;
    std::shared_ptr<SharedRun> active_;
    std::optional<QString> loadedKey_;
    std::uint64_t generation_ = 0;
    QSet<QString> reportedIntegritySignatures_;
    QHash<LanguagePair, WordRef> demonstrationTerms_;
    bool creatingInformation_ = false;
    DevLogger log_{QStringLiteral("words_service_pod")};
};

extern const Pod<WordsService> wordsServicePod;

}  // namespace tavirol
