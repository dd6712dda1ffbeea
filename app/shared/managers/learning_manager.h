#pragma once
// LearningManager: the one lesson of the application. It holds the card stack (the last
// card is the top, the one shown), the answers given so far, and the lesson record; each
// answer takes the top card off (a failed one goes back among the lower half of the rest),
// appends one entry per term to the record, hands the answers that count to WordsService,
// saves the record, and keeps what undo needs. A failed answer is rolled back completely:
// record entries, terms (in memory and stored) and the stack. Every visible change of state
// is followed by `changed()`.
//
// Everything runs on the interface thread. The answer operations and undo never throw and
// are dropped while another answer or an undo runs. Logs go to "LearningManager".
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "services/logger/logger_service.h"
#include "shared/managers/learning_session_answer_event.h"
#include "shared/managers/learning_session_milestone.h"
#include "shared/managers/repetition_action.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/flashcards_session_treats.h"
#include "shared/models/learning_session_word_outcome.h"
#include "shared/models/user_preference.h"
#include "shared/services/shared_run.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

class LearningManager : public QObject {
    Q_OBJECT
public:
    explicit LearningManager(QObject* parent = nullptr);
    ~LearningManager() override;

    // ---- state ----
    const std::vector<CardRef>& cards() const { return cards_; }
    const std::vector<RepetitionAction>& actions() const { return actions_; }
    std::int64_t plannedCardsCount() const { return plannedCardsCount_; }
    bool isCompletingCard() const { return isCompletingCard_; }
    bool isUndoing() const { return isUndoing_; }
    bool isBusy() const { return isCompletingCard_ || isUndoing_; }
    std::int64_t cardsRevision() const { return cardsRevision_; }
    bool hasStarted() const { return hasStarted_; }
    const std::optional<FlashcardsSession>& activeSession() const { return activeSession_; }
    const std::optional<FlashcardLearningPreferences>& preferences() const { return preferences_; }
    const std::optional<std::set<std::int64_t>>& poolIds() const { return poolIds_; }
    // The end of the lesson has begun (and, when it succeeded, not been cleared since).
    bool isEnding() const { return endRun_ != nullptr; }
    const std::optional<Instant>& lastAnswerAt() const { return lastAnswerAt_; }
    int consecutiveCorrectCount() const { return consecutiveCorrectCount_; }
    const std::optional<LearningSessionMilestone>& activeMilestone() const { return activeMilestone_; }
    const LearningSessionMilestoneConfig& milestoneConfig() const { return milestoneConfig_; }
    const std::set<int>& shownMilestones() const { return shownMilestones_; }
    const QSet<QString>& reportedIntegrityIssues() const { return reportedIntegrityIssues_; }

    CardRef currentCard() const { return cards_.empty() ? nullptr : cards_.back(); }
    // The top card's term (a one-of-four card's question term), or none.
    WordRef currentTerm() const;

    // The treats of the lesson that ended last: pending while the report runs, then its
    // tally (none when nothing was awarded or the report failed).
    bool isTreatsTallyPending() const { return treatsRun_ != nullptr && !treatsRun_->done; }
    const std::optional<SessionTreatsTally>& treatsTally() const { return treatsTally_; }
    // Completes when the report of the last end is over (at once when none runs).
    QCoro::Task<std::optional<SessionTreatsTally>> awaitTreatsTally();

    // ---- the lesson ----
    // Starts a lesson from `words` (the current deck when empty); `pool` is where a change
    // of settings may draw new terms from. False when no card could be built. A failure to
    // save the new record leaves the engine cleared and is passed on.
    QCoro::Task<bool> prepareLearningCards(std::vector<WordRef> words = {},
                                           std::optional<std::vector<WordRef>> pool = std::nullopt);
    // Rebuilds the cards still to come after the lesson settings changed.
    void applyChangedSettings();

    // ---- answers to the top card (never throw; dropped while busy) ----
    QCoro::Task<void> rememberCard();
    QCoro::Task<void> dontRememberCard();
    QCoro::Task<void> completeOneOfFourCard(int mistakes);
    // Mistakes by term id; a term missing from the map made none.
    QCoro::Task<void> completeMatchPairsCard(std::map<std::int64_t, int> mistakesByWordId);
    QCoro::Task<void> handleTypingResult(LearningSessionWordOutcome outcome, LearningSessionAnswerEvent event);

    // Undoes the last answer (never throws; refused while busy or once the end began).
    QCoro::Task<void> undoAction();
    // Closes and saves the record, then reports the lesson. A second call while the first
    // runs waits for the same end; after a failed save a later call starts over.
    QCoro::Task<void> endSession();
    // Forgets the lesson (nothing saved, no notification); the treats tally and the
    // reported integrity issues stay.
    void clearLearningStack();
    void dismissActiveMilestone(int count);

    // The text to speak for the shown side of the top card, with its language.
    std::optional<std::pair<QString, LocaleCode>> getTextAndLanguageToPlay(bool frontSide) const;

    // The key of an integrity issue, as kept in reportedIntegrityIssues.
    static QString integrityIssueKey(const QString& reason, const QString& courseKey, std::int64_t rawCount,
                                     std::int64_t preparedCount, std::int64_t plannedCards,
                                     std::int64_t renderableCards, std::int64_t blankRaw, std::int64_t blankPrepared);

signals:
    void changed();

private:
    friend class LearningManagerTestAccess;
    struct Answer {
        LearningSessionWordOutcome outcome = LearningSessionWordOutcome::remember;
        LearningSessionAnswerEvent event = LearningSessionAnswerEvent::ignored;
        bool putBack = false;
    };

    QCoro::Task<void> completeCard(Answer answer);
    QCoro::Task<void> completeMatchPairs(std::map<std::int64_t, int> mistakes);
    QCoro::Task<void> runStep(Answer answer);
    QCoro::Task<void> runMatchPairsStep(std::map<std::int64_t, int> mistakes);
    QCoro::Task<RepetitionAction> persistOutcomeForCard(CardRef card, Answer answer);
    QCoro::Task<RepetitionAction> persistMatchPairsOutcomes(CardRef card, std::map<std::int64_t, int> mistakes);
    // Cuts the record back and restores the snapshots (term store), in order.
    QCoro::Task<void> rollBackAnswer(std::size_t entries, Instant updatedAt, std::vector<WordRef> terms,
                                     std::vector<WordProgressSnapshot> snapshots);
    void finishCompletion(const std::vector<CardRef>& before, std::exception_ptr failure);
    bool countsForSchedule(const RepetitionWordCard& card, const WordIsar& term) const;
    static bool readOncePerLessonSwitch();
    void putCardBack(CardRef card);
    void recordAction(RepetitionAction action);
    // Saves the lesson record, with the terms the answer scored in the same transaction.
    QCoro::Task<void> saveActiveSession(std::vector<WordRef> scoredTerms = {});
    QCoro::Task<void> runUndo();
    QCoro::Task<void> runEnd(std::shared_ptr<SharedRun> run);
    QCoro::Task<void> reportTreats(FlashcardsSession session, SessionTreatSummary summary,
                                   std::shared_ptr<SharedRun> run);
    static LearningSessionMilestoneConfig readMilestoneConfig();
    std::optional<LearningCourse> currentCourse() const;
    static bool belongsToCourse(const WordIsar& term, const LearningCourse& course);
    static bool canRenderCard(const RepetitionWordCard& card);
    void reportIntegrityIssue(const LearningCourse& course, std::int64_t plannedCards,
                              const std::vector<WordRef>& prepared, const std::vector<WordRef>& raw,
                              const QString& reason, std::int64_t renderableCards);
    void setStack(std::vector<CardRef> planned, bool shuffle);

    std::vector<CardRef> cards_;
    std::vector<RepetitionAction> actions_;
    std::int64_t plannedCardsCount_ = 0;
    bool isCompletingCard_ = false;
    bool isUndoing_ = false;
    std::int64_t cardsRevision_ = 0;
    bool hasStarted_ = false;
    std::optional<FlashcardsSession> activeSession_;
    std::optional<FlashcardLearningPreferences> preferences_;
    std::optional<std::set<std::int64_t>> poolIds_;
    std::shared_ptr<SharedRun> endRun_;
    std::optional<Instant> lastAnswerAt_;
    int consecutiveCorrectCount_ = 0;
    std::optional<LearningSessionMilestone> activeMilestone_;
    LearningSessionMilestoneConfig milestoneConfig_;
    std::set<int> shownMilestones_;
    QSet<QString> reportedIntegrityIssues_;
    std::shared_ptr<SharedRun> treatsRun_;
    std::optional<SessionTreatsTally> treatsTally_;
    // Raised by every clearing, so that a step that outlives its lesson leaves the new one be.
    std::uint64_t lessonGeneration_ = 0;
    DevLogger log_{QStringLiteral("LearningManager")};
};

extern const Pod<LearningManager> learningProvider;

}  // namespace tavirol
