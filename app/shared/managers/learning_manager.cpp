/*
 * Runs a flashcard lesson from planning to its end. prepareLearningCards plans cards over the
 * course's terms, puts them in cards_ with the top card at the back and stores a lesson record. An
 * answer then takes the top card, scores its terms, saves them with the record and joins actions_,
 * from which undoAction takes the last one back. endSession stores the final record and starts the
 * treats report without waiting for it. An answer or an undo needs isBusy() to be false, and
 * clearLearningStack raises lessonGeneration_ so that work resumed after a wait can tell that its
 * lesson is gone.
 */
#include "shared/managers/learning_manager.h"

#include "base/async/in_background.h"
#include "base/time/clock.h"
#include "services/firebase/remote_config.h"
#include "shared/managers/learning_manager_helper.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/models/language_pair.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"

#include <algorithm>
#include <functional>
#include <random>

namespace tavirol {

namespace {

// A lesson operation that is not possible in the engine's state.
class LearningStateError : public AppError {
public:
    using AppError::AppError;
};

// From this many terms on, a lesson is planned by a worker.
constexpr std::size_t kPlanInWorkerFrom = 2000;

// The terms a lesson is planned over, those left for it and its plan.
struct LessonPlanning {
    std::vector<WordRef> raw;
    std::vector<WordRef> prepared;
    LearningStackPlan plan;
    std::vector<CardRef> renderable;  // the plan's cards that can be shown
};

// Rethrows the stored exception to get at its type. A null pointer, or a thrown value that is not
// a std::exception, ends in the "unknown error" text, so the caller has something to log in either
// case.
LogError logErrorOf(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return LogError(e);
    } catch (...) {
    }
    return LogError(QStringLiteral("unknown error"));
}

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

bool hasTextAndTranslation(const WordIsar& w) {
    return !isBlank(WordIsarX::displayText(w)) && !isBlank(WordIsarX::displayTranslation(w));
}

// The same term: the same object, or both stored under the same id.
bool sameTerm(const WordRef& a, const WordRef& b) {
    // Two missing terms do not count as the same one. Unsaved terms share kUnsavedRecordId, so an
    // equal id proves nothing for them and just the identity of the object decides.
    if (!a || !b) return false;
    return a == b || (a->id != kUnsavedRecordId && a->id == b->id);
}

// Pairs each snapshot with the first unused term of its id (terms in card order).
std::vector<std::pair<WordRef, WordProgressSnapshot>> pairSnapshots(const std::vector<WordRef>& terms,
                                                                    const std::vector<WordProgressSnapshot>& snapshots) {
    std::vector<std::pair<WordRef, WordProgressSnapshot>> pairs;
    // Marks the terms already paired, so that two snapshots with one id land on two objects. For
    // terms with ids 7, 9, 7 and snapshots 7, 7, 9 the pairs are terms 0, 2 and 1. A snapshot with
    // no term left for its id is dropped.
    std::vector<bool> used(terms.size(), false);
    for (const WordProgressSnapshot& snapshot : snapshots) {
        for (std::size_t i = 0; i < terms.size(); ++i) {
            if (used[i] || !terms[i] || terms[i]->id != snapshot.id) continue;
            used[i] = true;
            pairs.emplace_back(terms[i], snapshot);
            break;
        }
    }
    return pairs;
}

// Runs a step started without waiting; its failure is logged, never raised.
QCoro::Task<void> runDetached(std::function<QCoro::Task<void>()> start, QString failureLine, QString group) {
    // The parameters are taken by value because the coroutine's frame must own them: the caller
    // has returned long before a suspended step goes on. Calling start inside the try also catches
    // what it throws before it has made a task.
    try {
        QCoro::Task<void> running = start();
        co_await running;
    } catch (const std::exception& e) {
        DevLogger(group).error(failureLine, LogError(e));
    } catch (...) {
        DevLogger(group).error(failureLine);
    }
}

void startDetached(std::function<QCoro::Task<void>()> start, const QString& failureLine) {
    // The task object is dropped at the end of this function. A QCoro coroutine starts at once and
    // runs on when its task is destroyed, so the step still finishes, and runDetached logs a
    // failure that nobody waits for.
    [[maybe_unused]] QCoro::Task<void> t =
        runDetached(std::move(start), failureLine, QStringLiteral("LearningManager"));
}

}  // namespace

const Pod<LearningManager> learningProvider([] { return std::make_shared<LearningManager>(); });

LearningManager::LearningManager(QObject* parent) : QObject(parent) {}
LearningManager::~LearningManager() = default;

WordRef LearningManager::currentTerm() const {
    const CardRef card = currentCard();
    return card ? card->word() : nullptr;
}

QCoro::Task<std::optional<SessionTreatsTally>> LearningManager::awaitTreatsTally() {
    // Holding the run locally keeps it alive over the wait, since a new lesson resets treatsRun_.
    // The tally is read after the wait because reportTreats stores it just before it finishes the
    // run. It is empty when no treats were awarded, or when another lesson has dropped it by then.
    const std::shared_ptr<SharedRun> run = treatsRun_;
    if (run && !run->done) {
        QCoro::Task<void> settling = run->settle();
        co_await settling;
    }
    std::optional<SessionTreatsTally> tally = treatsTally_;
    co_return tally;
}

// ---------------------------------------------------------------------------------------
// Answers

QCoro::Task<void> LearningManager::rememberCard() {
    QCoro::Task<void> completing =
        completeCard({LearningSessionWordOutcome::remember, LearningSessionAnswerEvent::swipeCorrect, false});
    co_await completing;
}

QCoro::Task<void> LearningManager::dontRememberCard() {
    // The last value asks for the card to be put back: a wrong swipe brings the same card up again
    // later in the lesson, unless it was the last card.
    QCoro::Task<void> completing =
        completeCard({LearningSessionWordOutcome::dontRemember, LearningSessionAnswerEvent::swipeIncorrect, true});
    co_await completing;
}

QCoro::Task<void> LearningManager::completeOneOfFourCard(int mistakes) {
    // No mistakes give remember, one gives almost, two or more give dontRemember. None of the
    // three puts the card back, so a wrong choice is scored but the card does not return, unlike
    // after a wrong swipe.
    Answer answer;
    if (mistakes <= 0) answer = {LearningSessionWordOutcome::remember, LearningSessionAnswerEvent::oneOfFourCorrect, false};
    else if (mistakes == 1) answer = {LearningSessionWordOutcome::almost, LearningSessionAnswerEvent::ignored, false};
    else answer = {LearningSessionWordOutcome::dontRemember, LearningSessionAnswerEvent::oneOfFourIncorrect, false};
    QCoro::Task<void> completing = completeCard(answer);
    co_await completing;
}

QCoro::Task<void> LearningManager::handleTypingResult(LearningSessionWordOutcome outcome,
                                                      LearningSessionAnswerEvent event) {
    // Just a dontRemember outcome puts the typed card back into the stack; with almost it leaves
    // as it does with remember.
    QCoro::Task<void> completing = completeCard({outcome, event, outcome == LearningSessionWordOutcome::dontRemember});
    co_await completing;
}

// Wraps its step in the same way as completeCard, but the outcome is worked out for each term from
// its own mistakes, and the card is not put back whatever the result.
QCoro::Task<void> LearningManager::completeMatchPairsCard(std::map<std::int64_t, int> mistakesByWordId) {
    if (isBusy()) co_return;
    const std::vector<CardRef> before = cards_;
    const std::uint64_t generation = lessonGeneration_;
    isCompletingCard_ = true;
    emit changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> step = runMatchPairsStep(std::move(mistakesByWordId));
        co_await step;
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation == lessonGeneration_) finishCompletion(before, failure);
}

// The frame around one answer. It turns away a second answer while one is running, keeps the stack
// as it was and passes a failure of the step to finishCompletion, where it is logged and not
// raised to the caller.
QCoro::Task<void> LearningManager::completeCard(Answer answer) {
    if (isBusy()) co_return;
    // A copy of the pointers, not of the cards. It is taken before the step removes the top card,
    // and so also before a wrong card is put back at a random place.
    const std::vector<CardRef> before = cards_;
    const std::uint64_t generation = lessonGeneration_;
    // Set before the signal and before the first wait, so that a listener or a second tap already
    // finds the manager busy.
    isCompletingCard_ = true;
    emit changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> step = runStep(answer);
        co_await step;
    } catch (...) {
        failure = std::current_exception();
    }
    // A lesson cleared meanwhile is not touched again.
    if (generation == lessonGeneration_) finishCompletion(before, failure);
}

void LearningManager::finishCompletion(const std::vector<CardRef>& before, std::exception_ptr failure) {
    if (!failure) {
        // The response time of the next answer runs from this moment, after the save, so time
        // spent on storing is not counted as thinking time.
        lastAnswerAt_ = clockPod().now();
    } else {
        // The failed card is on top again and a copy put back deeper in the stack is gone.
        // lastAnswerAt_ keeps its old value, so a repeated answer is timed from the answer before
        // it.
        cards_ = before;
        ++cardsRevision_;
        log_.error(QStringLiteral("Error completing learning card"), logErrorOf(failure));
    }
    // Cleared before the signal, so that a listener reacting to it finds the manager ready for the
    // next answer.
    isCompletingCard_ = false;
    emit changed();
}

// The card leaves the stack, and the change is announced, before anything is stored, so the next
// card need not wait for the save. The action is recorded after the save has succeeded; a failed
// answer therefore leaves nothing in actions_ that could be undone.
QCoro::Task<void> LearningManager::runStep(Answer answer) {
    if (cards_.empty()) co_return;
    CardRef card = cards_.back();
    cards_.pop_back();
    if (answer.putBack) putCardBack(card);
    emit changed();
    QCoro::Task<RepetitionAction> persisting = persistOutcomeForCard(card, answer);
    RepetitionAction action = co_await persisting;
    recordAction(std::move(action));
    emit changed();
}

QCoro::Task<void> LearningManager::runMatchPairsStep(std::map<std::int64_t, int> mistakes) {
    if (cards_.empty()) co_return;
    CardRef card = cards_.back();
    cards_.pop_back();
    emit changed();
    QCoro::Task<RepetitionAction> persisting = persistMatchPairsOutcomes(card, std::move(mistakes));
    RepetitionAction action = co_await persisting;
    recordAction(std::move(action));
    emit changed();
}

void LearningManager::putCardBack(CardRef card) {
    const std::size_t remaining = cards_.size();
    if (remaining == 0) return;  // a failed last card simply leaves
    // The lower half of the stack, as the top is at the back. With 5 cards remaining the range is
    // 2 and the position 0 or 1, so at least 4 other cards come first. With 1 remaining the range
    // is 1 and the card goes beneath it.
    const std::size_t range = std::max<std::size_t>(1, remaining / 2);
    // The upper bound keeps the position inside the range whatever number the random source
    // returns.
    const std::size_t position = std::min(randomSourcePod().below(range), range - 1);
    cards_.insert(cards_.begin() + static_cast<std::ptrdiff_t>(position), std::move(card));
}

bool LearningManager::readOncePerLessonSwitch() {
    try {
        return remoteConfigPod().isOncePerLessonScoringEnabled();
    } catch (...) {
        return true;  // an unreadable switch keeps scoring once per lesson
    }
}

// Decides whether an answer changes the term's schedule or is just noted in the lesson record.
// With the switch on, a term is scored once in a lesson. It must be asked before the answer is
// recorded, because the new entry in wordStats would otherwise count as the earlier scoring.
bool LearningManager::countsForSchedule(const RepetitionWordCard& card, const WordIsar& term) const {
    if (!readOncePerLessonSwitch()) return true;
    // Unsaved terms share one id, so the entries in wordStats cannot tell them apart. They count
    // at each answer.
    if (term.id == kUnsavedRecordId) return true;
    if (activeSession_) {
        for (const WordFlashcardsSessionStats& entry : activeSession_->wordStats) {
            // An entry marked notScheduled was recorded without scoring and does not use up the
            // term's turn. An entry without the mark counts as scored.
            if (entry.wordIsarId == term.id && !entry.notScheduled.value_or(false)) return false;
        }
    }
    // If term 12 is in a match-pairs card and its own card is still in the stack, the pairs answer
    // does not count and the later one does. Once no such card is left, the pairs answer counts
    // itself.
    if (card.isMatchPairs() || card.isOneOfFour()) {
        for (const CardRef& other : cards_) {
            if (other->isMatchPairs() || other->isOneOfFour()) continue;
            const WordRef w = other->word();
            if (w && w->id == term.id) return false;  // its own card, still to come, counts instead
        }
    }
    return true;
}

// Scores the terms of one answered card and stores them with the lesson record. It returns the
// action that undo needs, or puts record and terms back as they were and raises the failure again.
QCoro::Task<RepetitionAction> LearningManager::persistOutcomeForCard(CardRef card, Answer answer) {
    const Instant answeredAt = clockPod().now();
    std::vector<WordRef> affected;
    if (card->isMatchPairs()) {
        affected = card->words().value_or(std::vector<WordRef>{});
    } else if (WordRef w = card->word()) {
        affected.push_back(std::move(w));
    }
    std::vector<WordProgressSnapshot> snapshots;
    snapshots.reserve(affected.size());
    // Taken before any scoring. The same values serve twice: in the action for a later undo, and
    // in rollBackAnswer if the save fails.
    for (const WordRef& w : affected) snapshots.push_back(WordProgressSnapshot::fromWord(*w));

    RepetitionAction action;
    switch (answer.outcome) {
        case LearningSessionWordOutcome::remember:
            action = RepetitionAction::rememberCard(*card, answer.event, snapshots);
            break;
        case LearningSessionWordOutcome::almost:
            action = RepetitionAction::almostCard(*card, answer.event, snapshots);
            break;
        case LearningSessionWordOutcome::dontRemember:
            action = RepetitionAction::dontRememberCard(*card, answer.event, snapshots);
            break;
    }
    // Raised ahead of the try block because nothing has been changed yet, so there is nothing to
    // roll back.
    if (!activeSession_) throw LearningStateError("Cannot complete learning card without active session");

    // The length and the time of the record before the answer. Outcomes are added at the end of
    // wordStats, so cutting the list to this length takes out whatever part of them was recorded
    // before a failure.
    const std::size_t entries = activeSession_->wordStats.size();
    const Instant updatedAt = activeSession_->sessionUpdatedAt;
    std::exception_ptr failure;
    try {
        std::vector<WordRef> scored;
        for (const WordRef& term : affected) {
            const std::optional<std::int64_t> responseMs =
                card->isMatchPairs() ? std::nullopt : AnswerDetails::responseMsBetween(lastAnswerAt_, answeredAt);
            // Asked for each term just before its outcome is recorded. When the same saved term
            // occurs twice, the second occurrence finds the entry of the first and is not scored
            // again.
            const bool counts = countsForSchedule(*card, *term);
            if (!activeSession_) throw LearningStateError("Cannot complete learning card without active session");
            // An answer that does not count is recorded too, marked as not scheduled, so the
            // record shows the whole lesson while countsForSchedule can still tell which entry
            // scored the term.
            activeSession_->recordTermOutcome(*term, answer.outcome,
                                              AnswerDetails{answeredAt, card->type(), responseMs, !counts});
            if (!counts) continue;
            wordsServicePod().scoreAnswer(*term, answer.outcome == LearningSessionWordOutcome::remember
                                                     ? TermRepetition::remember
                                                 : answer.outcome == LearningSessionWordOutcome::almost
                                                     ? TermRepetition::almost
                                                     : TermRepetition::dontRemember);
            scored.push_back(term);
        }
        // The scored terms and the lesson record in one write transaction.
        QCoro::Task<void> saving = saveActiveSession(std::move(scored));
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // C++ allows no co_await inside a catch handler, so the failure is kept there and the waiting
    // rollback runs after it. The original exception is then raised again for completeCard.
    if (failure) {
        QCoro::Task<void> rollingBack = rollBackAnswer(entries, updatedAt, affected, snapshots);
        co_await rollingBack;
        std::rethrow_exception(failure);
    }
    co_return action;
}

QCoro::Task<RepetitionAction> LearningManager::persistMatchPairsOutcomes(CardRef card,
                                                                         std::map<std::int64_t, int> mistakes) {
    if (!card->isMatchPairs()) throw ArgumentError("Invalid argument (card): Expected a MatchPairsCard");
    const Instant answeredAt = clockPod().now();
    const std::vector<WordRef> terms = card->words().value_or(std::vector<WordRef>{});
    // Gives one outcome per term, from which a single event for the whole card is derived. The
    // loops below stop at the shorter of the two lists, so neither is read past its end.
    const std::vector<LearningSessionWordOutcome> outcomes =
        LearningManagerHelper::resolveMatchPairsOutcomes(terms, mistakes);
    const LearningSessionAnswerEvent event = RepetitionActions::sessionEventForOutcomes(outcomes);
    std::vector<WordProgressSnapshot> snapshots;
    std::vector<WordRef> changedTerms;
    for (std::size_t i = 0; i < terms.size() && i < outcomes.size(); ++i) {
        if (outcomes[i] == LearningSessionWordOutcome::almost) continue;  // nothing changes in it
        // Snapshots cover just the terms whose progress may change, and changedTerms is kept in
        // step with them for the rollback.
        snapshots.push_back(WordProgressSnapshot::fromWord(*terms[i]));
        changedTerms.push_back(terms[i]);
    }
    RepetitionAction action;
    action.type = RepetitionActionType::match;
    action.cardType = RepetitionWordCardType::matchPairs;
    action.event = event;
    // Holds almost outcomes too, unlike the snapshots. For 5 terms with 2 almost there are 3
    // snapshots but 5 entries in the record, so runUndo needs this list's size to know how many
    // entries to take out.
    action.matchPairsOutcomes = outcomes;
    action.snapshots = snapshots;
    action.words = terms;
    if (!activeSession_) throw LearningStateError("Cannot complete match-pairs card without active session");

    const std::size_t entries = activeSession_->wordStats.size();
    const Instant updatedAt = activeSession_->sessionUpdatedAt;
    std::exception_ptr failure;
    try {
        std::vector<LearningProgressChange> changes;
        for (std::size_t i = 0; i < terms.size() && i < outcomes.size(); ++i) {
            const bool counts = countsForSchedule(*card, *terms[i]);
            activeSession_->recordTermOutcome(
                *terms[i], outcomes[i],
                AnswerDetails{answeredAt, RepetitionWordCardType::matchPairs, std::nullopt, !counts});
            // From here on an almost outcome adds no change either: it has its entry in the
            // record, and the term's progress stays as it is.
            if (!counts) continue;
            if (outcomes[i] == LearningSessionWordOutcome::remember) {
                changes.push_back({terms[i], LearningProgressChangeType::matchPairsRemember});
            } else if (outcomes[i] == LearningSessionWordOutcome::dontRemember) {
                changes.push_back({terms[i], LearningProgressChangeType::dontRemember});
            }
        }
        // The terms are stored first and the record in a second save, not in one transaction as
        // for a single card. If the second save fails, rollBackAnswer restores the terms that the
        // first one changed.
        QCoro::Task<void> applying = wordsServicePod().applyLearningProgressChanges(std::move(changes));
        co_await applying;
        QCoro::Task<void> saving = saveActiveSession();
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QCoro::Task<void> rollingBack = rollBackAnswer(entries, updatedAt, changedTerms, snapshots);
        co_await rollingBack;
        std::rethrow_exception(failure);
    }
    co_return action;
}

// Puts the record and the terms back after a failed answer or undo. The record is changed in
// memory alone, without a save of its own. A term that cannot be restored is logged and does not
// keep the others from their turn.
QCoro::Task<void> LearningManager::rollBackAnswer(std::size_t entries, Instant updatedAt, std::vector<WordRef> terms,
                                                  std::vector<WordProgressSnapshot> snapshots) {
    if (activeSession_) {
        // Shortens the list but does not lengthen it: resize to a larger size would append empty
        // entries. undoAction passes the current length, as it has already put the entries back
        // itself.
        if (activeSession_->wordStats.size() > entries) activeSession_->wordStats.resize(entries);
        activeSession_->sessionUpdatedAt = updatedAt;
    }
    for (auto& [term, snapshot] : pairSnapshots(terms, snapshots)) {
        std::exception_ptr failure;
        try {
            QCoro::Task<void> restoring = wordsServicePod().restoreLearningProgress(term, snapshot);
            co_await restoring;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The term keeps its earlier values in memory; the next save of it stores them.
            snapshot.restore(*term);
            log_.error(QStringLiteral("Error restoring learning progress"), logErrorOf(failure));
        }
    }
}

void LearningManager::recordAction(RepetitionAction action) {
    // Read out first, because the action is moved into actions_ on the next line.
    const LearningSessionAnswerEvent event = action.event;
    actions_.push_back(std::move(action));
    const LearningSessionMilestoneProgress progress =
        LearningSessionMilestoneTracker::apply(milestoneConfig_, consecutiveCorrectCount_, event, shownMilestones_);
    consecutiveCorrectCount_ = progress.consecutiveCorrectCount;
    if (progress.milestone) {
        activeMilestone_ = progress.milestone;
        // The shown count goes into the set that apply receives with the next answer. Undo leaves
        // this set alone; clearing the lesson empties it.
        shownMilestones_.insert(progress.milestone->count);
    }
}

// Stores the lesson record, together with the scored terms when there are any, through the words
// service in that case and through the sessions service otherwise. The record's id is kept, so
// that later saves in the lesson carry it.
QCoro::Task<void> LearningManager::saveActiveSession(std::vector<WordRef> scoredTerms) {
    if (!activeSession_) throw LearningStateError("Cannot save a lesson record without active session");
    const std::uint64_t generation = lessonGeneration_;
    QCoro::Task<std::int64_t> saving = scoredTerms.empty()
                                           ? flashcardsSessionsServicePod().saveSession(*activeSession_)
                                           : wordsServicePod().saveAnswer(std::move(scoredTerms), *activeSession_);
    const std::int64_t id = co_await saving;
    // The lesson may have been cleared or ended during the save. The id then belongs to a record
    // that is no longer active and must not be written into the one that took its place.
    if (generation == lessonGeneration_ && activeSession_) activeSession_->id = id;
}

void LearningManager::dismissActiveMilestone(int count) {
    // The count names the milestone that the caller saw. A late dismissal of an earlier one, say 5
    // while 10 is showing, leaves the newer one in place.
    if (!activeMilestone_ || activeMilestone_->count != count) return;
    activeMilestone_.reset();
    emit changed();
}

std::optional<std::pair<QString, LocaleCode>> LearningManager::getTextAndLanguageToPlay(bool frontSide) const {
    const CardRef card = currentCard();
    if (!card) return std::nullopt;
    const WordRef word = card->word();
    if (!word) return std::nullopt;
    // The translation is played just for the front of a translation-first card. Its back, and both
    // sides of the other card types with a single term, play the original text.
    const bool translation = card->type() == RepetitionWordCardType::translationFirst && frontSide;
    return WordIsarX::getTextAndLanguage(*word, translation ? WordIsarText::translation : WordIsarText::origin);
}

// ---------------------------------------------------------------------------------------
// Undo, end, clearing

QCoro::Task<void> LearningManager::undoAction() {
    // Refused as well once endSession has started, because the final record and the treats summary
    // are made from actions_ as they stand then.
    if (actions_.empty() || isBusy() || endRun_) co_return;
    isUndoing_ = true;
    emit changed();
    const std::uint64_t generation = lessonGeneration_;
    const RepetitionAction action = actions_.back();
    std::optional<std::vector<WordFlashcardsSessionStats>> statsCopy;
    std::optional<Instant> updatedCopy;
    if (activeSession_) {
        // runUndo cuts entries off the end of wordStats, and a length alone could not bring them
        // back. The whole list is copied for the case that the undo fails.
        statsCopy = activeSession_->wordStats;
        updatedCopy = activeSession_->sessionUpdatedAt;
    }
    std::vector<WordRef> terms;
    if (action.word) terms.push_back(action.word);
    terms.insert(terms.end(), action.words.begin(), action.words.end());
    std::vector<WordProgressSnapshot> fresh;
    // The values after the answer and before the undo. They are what a failed undo must return to,
    // whereas the snapshots inside the action are older and hold the values from before the
    // answer.
    for (const WordRef& w : terms) fresh.push_back(WordProgressSnapshot::fromWord(*w));

    std::exception_ptr failure;
    try {
        QCoro::Task<void> undoing = runUndo();
        co_await undoing;
    } catch (...) {
        failure = std::current_exception();
    }
    // Clearing has already reset the flags, and the copies taken above belong to the old lesson,
    // so nothing is written back.
    if (generation != lessonGeneration_) co_return;
    if (failure) {
        if (activeSession_ && statsCopy) {
            activeSession_->wordStats = *statsCopy;
            activeSession_->sessionUpdatedAt = *updatedCopy;
        }
        // The record was put back just above, so its present length is passed and nothing is cut
        // off. What remains for the rollback is to return the terms to their values from before
        // the undo.
        QCoro::Task<void> restoring = rollBackAnswer(activeSession_ ? activeSession_->wordStats.size() : 0,
                                                     updatedCopy.value_or(Instant{}), terms, fresh);
        co_await restoring;
        ++cardsRevision_;
        log_.error(QStringLiteral("Error undoing learning action"), logErrorOf(failure));
    }
    isUndoing_ = false;
    emit changed();
}

// Restores the terms and saves the shortened record before it touches actions_ and cards_. A
// failed save therefore leaves both lists as they were, and undoAction has just the record and the
// terms to put back.
QCoro::Task<void> LearningManager::runUndo() {
    const RepetitionAction action = actions_.back();
    // Built first: a card that cannot be rebuilt leaves the lesson as it was.
    const CardRef rebuilt = RepetitionWordCard::fromData(
        action.cardType, action.word,
        action.words.empty() ? std::nullopt : std::optional<std::vector<WordRef>>(action.words));
    if (action.outcome || !action.matchPairsOutcomes.empty()) {
        std::vector<WordRef> terms;
        if (action.word) terms.push_back(action.word);
        terms.insert(terms.end(), action.words.begin(), action.words.end());
        for (const auto& [term, snapshot] : pairSnapshots(terms, action.snapshots)) {
            QCoro::Task<void> restoring = wordsServicePod().restoreLearningProgress(term, snapshot);
            co_await restoring;
        }
        if (activeSession_) {
            // How many entries the answer added: one per outcome for match pairs, where almost
            // terms have no snapshot, and one per snapshot for other cards.
            const std::size_t k = action.type == RepetitionActionType::match && !action.matchPairsOutcomes.empty()
                                      ? action.matchPairsOutcomes.size()
                                      : action.snapshots.size();
            auto& stats = activeSession_->wordStats;
            // The sizes are unsigned, so the subtraction is limited to what is there: with 3
            // entries and k of 5 the list becomes empty instead of wrapping round to a huge size.
            stats.resize(stats.size() - std::min(k, stats.size()));
            if (k != 0) activeSession_->sessionUpdatedAt = clockPod().now();
            QCoro::Task<void> saving = saveActiveSession();
            co_await saving;
        }
    }
    actions_.pop_back();
    if (action.type == RepetitionActionType::dontRemember && action.word && action.words.empty()) {
        // A wrong swipe has put the card back further down. It has to go before the rebuilt one is
        // placed on top, or the term would come up twice.
        std::erase_if(cards_, [&](const CardRef& c) { return !c->isMatchPairs() && sameTerm(c->word(), action.word); });
    }
    cards_.push_back(rebuilt);
    lastAnswerAt_ = clockPod().now();
    activeMilestone_.reset();
    // The run of correct answers is counted anew from the remaining events. After correct,
    // correct, wrong the wrong answer may have ended the run, and its former length cannot be had
    // by subtracting from the present count.
    std::vector<LearningSessionAnswerEvent> events;
    for (const RepetitionAction& a : actions_) events.push_back(a.event);
    consecutiveCorrectCount_ = LearningSessionMilestoneTracker::calculateConsecutiveCorrectCount(milestoneConfig_, events);
}

// Ends the lesson once, however often it is called. A call made while the end is running waits for
// the same run. After a success endRun_ stays set until the lesson is cleared, which also keeps
// undo and settings changes out.
QCoro::Task<void> LearningManager::endSession() {
    if (const std::shared_ptr<SharedRun> running = endRun_) {
        QCoro::Task<void> waiting = running->wait();
        co_await waiting;
        co_return;
    }
    if (!activeSession_) co_return;
    auto run = std::make_shared<SharedRun>();
    // Set before runEnd reaches its first wait, so that a second call in the meantime finds this
    // run and does not start another.
    endRun_ = run;
    QCoro::Task<void> ending = runEnd(run);
    co_await ending;
    QCoro::Task<void> waiting = run->wait();
    co_await waiting;
}

QCoro::Task<void> LearningManager::runEnd(std::shared_ptr<SharedRun> run) {
    const std::uint64_t generation = lessonGeneration_;
    std::exception_ptr failure;
    try {
        activeSession_->endSession();
        // The copy and the summary are made before the wait. Clearing the lesson during the save
        // empties activeSession_ and actions_, and the treats report still needs both.
        const FlashcardsSession session = *activeSession_;
        const SessionTreatSummary summary = SessionTreatSummary::fromActions(actions_, session.completionStatus);
        QCoro::Task<std::int64_t> saving = flashcardsSessionsServicePod().saveSession(session);
        const std::int64_t id = co_await saving;
        FlashcardsSession saved = session;
        saved.id = id;
        // The start time is compared as well as the generation, so that just the record that was
        // saved is let go.
        if (generation == lessonGeneration_ && activeSession_ && activeSession_->sessionStartedAt == session.sessionStartedAt) {
            activeSession_.reset();
        }
        auto treats = std::make_shared<SharedRun>();
        // The new run is in place before the report starts, so awaitTreatsTally called right after
        // the lesson's end has something to wait for. The report's task is not awaited, so the end
        // of the lesson does not depend on it.
        treatsRun_ = treats;
        treatsTally_.reset();
        [[maybe_unused]] QCoro::Task<void> reporting = reportTreats(saved, summary, treats);
        emit wordsServicePod().changed();
        startDetached([] { return learningSessionReviewPromptPod().requestReviewAfterLearningSession(); },
                      QStringLiteral("Error requesting a review after the lesson"));
        if (summary.answers > 0) {
            startDetached([] { return appShortcutsServicePod().noteLessonDone(); },
                          QStringLiteral("Error noting the lesson for the quick actions"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // After a failure the lesson can be ended again. The comparison leaves alone a run that
    // belongs to a later lesson.
    if (failure && endRun_ == run) endRun_.reset();
    emit changed();
    run->finish(failure);
}

QCoro::Task<void> LearningManager::reportTreats(FlashcardsSession session, SessionTreatSummary summary,
                                                std::shared_ptr<SharedRun> run) {
    std::optional<SessionTreatsTally> tally;
    try {
        if (summary.answers > 0) {
            // Built from the start time of the lesson, so reporting the same lesson twice gives
            // the same id. A start at 1500 microseconds gives "session-1500".
            const QString eventId = QStringLiteral("session-") + QString::number(session.sessionStartedAt.micros);
            QCoro::Task<std::vector<TreatAward>> reporting = lessonTreatsReporterPod().reportSessionFinished(
                summary.answers, summary.completed, eventId, session.completedAt, summary.objectiveCorrect);
            const std::vector<TreatAward> awards = co_await reporting;
            startDetached([] { return lessonTreatsReporterPod().reportCurrentProgress(); },
                          QStringLiteral("Error reporting treats progress"));
            if (!awards.empty()) {
                const TreatsAmounts amounts =
                    lessonTreatsReporterPod().currentAmounts().value_or(remoteConfigPod().getTreatsConfig().amounts);
                tally = SessionTreatsTally::fromAwards(summary, awards, amounts);
            }
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error reporting session treats"), LogError(e));
    } catch (...) {
        log_.error(QStringLiteral("Error reporting session treats"));
    }
    // A lesson started meanwhile has dropped this run, and its tally must not receive the old
    // result. The run is finished in either case, also after a logged failure, so that those
    // waiting for it go on.
    if (treatsRun_ == run) treatsTally_ = tally;
    run->finish(nullptr);
    emit changed();
}

// Returns the manager to the state without a lesson and sends no signal, which is left to the
// caller. The treats run and tally stay, so the result of an ended lesson can still be awaited
// after clearing; prepareLearningCards drops them when the next lesson is prepared.
void LearningManager::clearLearningStack() {
    ++lessonGeneration_;
    activeSession_.reset();
    preferences_.reset();
    poolIds_.reset();
    endRun_.reset();
    lastAnswerAt_.reset();
    activeMilestone_.reset();
    // The cards of a long lesson are freed by a worker.
    if (cards_.size() >= kPlanInWorkerFrom) {
        // The exchange leaves cards_ empty at once and hands the old vector to the closure, whose
        // destruction lets the cards go.
        deckWorkWhenIdle([cards = std::exchange(cards_, {})] {});
    } else {
        cards_.clear();
    }
    actions_.clear();
    shownMilestones_.clear();
    plannedCardsCount_ = 0;
    cardsRevision_ = 0;
    consecutiveCorrectCount_ = 0;
    isCompletingCard_ = false;
    isUndoing_ = false;
    hasStarted_ = false;
    milestoneConfig_ = LearningSessionMilestoneConfig{};
}

// ---------------------------------------------------------------------------------------
// Start and settings change

LearningSessionMilestoneConfig LearningManager::readMilestoneConfig() {
    try {
        return LearningSessionMilestoneConfig::fromJson(remoteConfigPod().getLearningFlashcardsConfig().sessionMilestones);
    } catch (...) {
        return LearningSessionMilestoneConfig{};
    }
}

std::optional<LearningCourse> LearningManager::currentCourse() const { return profileServicePod().currentCourse(); }

bool LearningManager::belongsToCourse(const WordIsar& term, const LearningCourse& course) {
    try {
        return LearningCourse::keysEqual(LanguagePairX::stringValue(WordIsarX::languagePair(term)),
                                         course.courseKeyValue());
    } catch (...) {
        return false;  // a malformed pair text belongs to no course
    }
}

// Decides by card type what must be there to show the card. Planning and settings changes both
// filter with it, so a card that lacks its texts does not reach the stack.
bool LearningManager::canRenderCard(const RepetitionWordCard& card) {
    const RepetitionWordCardType type = card.type();
    switch (type) {
        case RepetitionWordCardType::typingMode:
        case RepetitionWordCardType::translationFirst:
        case RepetitionWordCardType::soundOnly: {
            const WordRef w = card.word();
            return w && LearningManagerHelper::hasPlayableContentForCardType(*w, type);
        }
        case RepetitionWordCardType::originFirst: {
            const WordRef w = card.word();
            return w && !isBlank(WordIsarX::displayText(*w));
        }
        case RepetitionWordCardType::oneOfFourTranslation:
        case RepetitionWordCardType::oneOfFourTerm:
        case RepetitionWordCardType::matchPairs: {
            const std::vector<WordRef> words = card.words().value_or(std::vector<WordRef>{});
            // With 4 complete terms a one-of-four card can be shown and a match-pairs card cannot.
            // One missing or blank term rules out the whole card, even if enough others remain.
            const std::size_t needed = type == RepetitionWordCardType::matchPairs ? 5 : 4;
            if (words.size() < needed) return false;
            return std::all_of(words.begin(), words.end(), [](const WordRef& w) { return w && hasTextAndTranslation(*w); });
        }
    }
    return false;
}

QString LearningManager::integrityIssueKey(const QString& reason, const QString& courseKey, std::int64_t rawCount,
                                           std::int64_t preparedCount, std::int64_t plannedCards,
                                           std::int64_t renderableCards, std::int64_t blankRaw,
                                           std::int64_t blankPrepared) {
    return QStringList{reason,
                       courseKey,
                       QString::number(rawCount),
                       QString::number(preparedCount),
                       QString::number(plannedCards),
                       QString::number(renderableCards),
                       QString::number(blankRaw),
                       QString::number(blankPrepared)}
        .join(u'|');
}

void LearningManager::reportIntegrityIssue(const LearningCourse& course, std::int64_t plannedCards,
                                           const std::vector<WordRef>& prepared, const std::vector<WordRef>& raw,
                                           const QString& reason, std::int64_t renderableCards) {
    const auto blank = [](const std::vector<WordRef>& words) {
        return static_cast<std::int64_t>(std::count_if(words.begin(), words.end(), [](const WordRef& w) {
            return !LearningManagerHelper::hasDisplayableLearningContent(*w);
        }));
    };
    const std::int64_t blankRaw = blank(raw);
    const std::int64_t blankPrepared = blank(prepared);
    const auto rawCount = static_cast<std::int64_t>(raw.size());
    const auto preparedCount = static_cast<std::int64_t>(prepared.size());
    const QString key = integrityIssueKey(reason, course.courseKeyValue(), rawCount, preparedCount, plannedCards,
                                          renderableCards, blankRaw, blankPrepared);
    // The key contains the counts, so the same issue with other numbers is reported anew. The set
    // is not emptied when a lesson is cleared, so starting the same faulty lesson again does not
    // repeat the report.
    if (reportedIntegrityIssues_.contains(key)) return;
    reportedIntegrityIssues_.insert(key);
    log_.warning(QStringLiteral("Learning session integrity issue: %1; rawWords=%2; preparedWords=%3; "
                                "plannedCards=%4; renderableCards=%5")
                     .arg(reason)
                     .arg(rawCount)
                     .arg(preparedCount)
                     .arg(plannedCards)
                     .arg(renderableCards));
    CrashCourseFacts facts;
    // An unsaved course has no id of its own, so the field stays empty and the course is told by
    // its key.
    if (course.id != kUnsavedRecordId) facts.courseId = course.id;
    facts.remoteCourseId = course.remoteId;
    facts.courseKey = course.courseKeyValue();
    facts.learningPair = LanguagePairX::stringValue(course.languagePair());
    SessionIntegrityCounts counts{rawCount, preparedCount, plannedCards, renderableCards, blankRaw, blankPrepared};
    startDetached(
        [facts, reason, counts] {
            return learningSessionIntegrityReporterPod().logLearningSessionIntegrityIssue(facts, reason, counts);
        },
        QStringLiteral("Error reporting a learning session integrity issue"));
}

// Cards are taken from the back, so the plan is turned round: A, B, C is stored as C, B, A and A
// is shown first.
void LearningManager::setStack(std::vector<CardRef> planned, bool shuffle) {
    if (shuffle) randomSourcePod().shuffle(planned);
    std::reverse(planned.begin(), planned.end());  // the first planned card on top
    cards_ = std::move(planned);
}

// Starts a lesson over the given terms, or over the deck when none are given. It returns false
// without a course, without a card to show, or when another lesson took its place during planning.
// It raises the failure when the new record cannot be stored.
QCoro::Task<bool> LearningManager::prepareLearningCards(std::vector<WordRef> words,
                                                        std::optional<std::vector<WordRef>> pool) {
    clearLearningStack();
    treatsTally_.reset();
    treatsRun_.reset();
    milestoneConfig_ = readMilestoneConfig();
    const FlashcardLearningPreferences prefs = userPreferencesPod().state().flashcardLearningPreferences;
    const std::optional<LearningCourse> course = currentCourse();
    if (!course) {
        emit changed();
        co_return false;
    }
    const std::int64_t limit = LearningSessionLimits::limitFor(prefs);
    const bool scriptBased = LocaleX::isScriptBased(course->originLocale());
    // The terms of the course (the deck in the list's order unless terms are given), then
    // the plan over them.
    const auto planOver = [limit, prefs, scriptBased, course = *course](const std::vector<WordRef>& given,
                                                                       std::optional<WordIsarSortBy> sortBy) {
        LessonPlanning out;
        const auto take = [&](const WordRef& w) {
            if (w && belongsToCourse(*w, course)) out.raw.push_back(w);
        };
        if (sortBy) {
            for (const std::size_t i : WordIsarSortBys::sortedIndexes(*sortBy, given)) take(given[i]);
        } else {
            for (const WordRef& w : given) take(w);
        }
        out.prepared = LearningManagerHelper::prepareWordsByMode(out.raw, prefs.deckFillingMode, limit);
        const std::vector<WordRef> ordered = LearningManagerHelper::orderWordsForSession(out.prepared, prefs.order);
        out.plan = LearningManagerHelper::buildStackPlan(ordered, prefs, scriptBased);
        for (const CardRef& card : out.plan.cards) {
            if (canRenderCard(*card)) out.renderable.push_back(card);
        }
        return out;
    };
    // Read after clearLearningStack has raised it, so the number stands for this start. An earlier
    // read would make the check after the worker's return fail each time.
    const std::uint64_t generation = lessonGeneration_;
    std::optional<WordIsarSortBy> sortBy;
    std::vector<WordRef> given = std::move(words);
    const bool fromDeck = given.empty();
    // The deck's own list, shared rather than copied.
    std::shared_ptr<const std::vector<WordRef>> deckList;
    if (fromDeck) {
        WordsService& service = wordsServicePod();
        deckList = service.sharedDeck();
        sortBy = service.sortBy();
    }
    // The ids of the lesson's pool: the given pool, else the given terms.
    const auto poolIdsOf = [](const std::optional<std::vector<WordRef>>& poolTerms, const std::vector<WordRef>& terms,
                              bool fromDeck) -> std::optional<std::set<std::int64_t>> {
        // No ids are returned for a lesson over the deck without a pool. applyChangedSettings then
        // takes new terms from the whole deck, and otherwise just from these ids.
        const std::vector<WordRef>* source = poolTerms ? &*poolTerms : (!fromDeck ? &terms : nullptr);
        if (!source) return std::nullopt;
        std::set<std::int64_t> ids;
        for (const WordRef& w : *source) {
            if (w) ids.insert(w->id);
        }
        return ids;
    };
    LessonPlanning planning;
    std::optional<std::set<std::int64_t>> poolIds;
    // Measured on the list before terms of other courses are sorted out: 2000 entries go to the
    // worker even if few belong to the course, 1999 are planned on this thread.
    const bool inWorker = (fromDeck ? deckList->size() : given.size()) >= kPlanInWorkerFrom;
    if (inWorker) {
        // A large deck is planned by a worker; its shuffles continue this thread's random
        // sequence, which takes up where the worker's ended. The terms and the pool go to the
        // worker and come back with the plan and the pool's ids, so nothing large is copied
        // or gone through here.
        struct Worked {
            LessonPlanning planning;
            std::mt19937_64 random;
            std::vector<WordRef> given;
            std::optional<std::vector<WordRef>> pool;
            std::optional<std::set<std::int64_t>> poolIds;
        };
        QCoro::Task<Worked> working =
            inDeckWorker([planOver, poolIdsOf, deckList, given = std::move(given), pool = std::move(pool), sortBy,
                          fromDeck, random = LearningManagerHelper::randomState()]() mutable {
                LearningManagerHelper::setRandomState(random);
                Worked out;
                out.planning = planOver(deckList ? *deckList : given, sortBy);
                out.random = LearningManagerHelper::randomState();
                out.poolIds = poolIdsOf(pool, given, fromDeck);
                // Moved out after planOver and poolIdsOf have read the terms. The closure is
                // mutable, as a const capture would be copied here instead.
                out.given = std::move(given);
                out.pool = std::move(pool);
                return out;
            });
        Worked worked = co_await std::move(working);
        // The terms handed over are let go by a worker.
        deckWorkWhenIdle([given = std::move(worked.given), pool = std::move(worked.pool)] {});
        // A lesson started or cleared meanwhile replaces this one.
        if (generation != lessonGeneration_) {
            deckWorkWhenIdle([leftover = std::move(worked.planning)] {});
            co_return false;
        }
        // Set after the generation check, so a plan that is dropped does not turn the random
        // sequence back under the lesson that replaced it.
        LearningManagerHelper::setRandomState(worked.random);
        planning = std::move(worked.planning);
        poolIds = std::move(worked.poolIds);
    } else {
        planning = planOver(fromDeck ? *deckList : given, sortBy);
        poolIds = poolIdsOf(pool, given, fromDeck);
    }
    const std::vector<WordRef>& raw = planning.raw;
    const std::vector<WordRef>& prepared = planning.prepared;
    const LearningStackPlan& plan = planning.plan;
    if (plan.isEmpty()) {
        const bool blank = std::any_of(raw.begin(), raw.end(), [](const WordRef& w) {
            return !LearningManagerHelper::hasDisplayableLearningContent(*w);
        });
        // An empty plan alone is no integrity issue, since the deck may simply have no terms left
        // for the chosen mode. It is reported when blank terms are among those of the course.
        if (blank) {
            reportIntegrityIssue(*course, 0, prepared, raw,
                                 QStringLiteral("Stack plan is not playable after filtering blank terms"), 0);
        }
        emit changed();
        co_return false;
    }
    std::vector<CardRef> renderable = std::move(planning.renderable);
    if (renderable.size() < plan.cards.size()) {
        reportIntegrityIssue(*course, static_cast<std::int64_t>(plan.cards.size()), prepared, raw,
                             QStringLiteral("Stack plan contained unrenderable cards"),
                             static_cast<std::int64_t>(renderable.size()));
    }
    if (renderable.empty()) {
        emit changed();
        co_return false;
    }
    setStack(std::move(renderable), prefs.order == FlashcardLearningOrder::random);
    plannedCardsCount_ = static_cast<std::int64_t>(cards_.size());
    hasStarted_ = true;
    // Kept as the settings the stack was built with, against which applyChangedSettings compares
    // the current ones.
    preferences_ = prefs;
    if (poolIds) poolIds_ = std::move(*poolIds);
    activeSession_ = FlashcardsSession::create(
        LanguagePairX::stringValue(course->languagePair()),
        {.course = course, .plannedWordsCount = static_cast<std::int64_t>(plan.plannedWordsCount())});
    // What is left of a large plan (its term lists, cards that cannot be shown) is freed by
    // a worker.
    if (inWorker) deckWorkWhenIdle([leftover = std::move(planning)] {});

    std::exception_ptr failure;
    try {
        QCoro::Task<void> saving = saveActiveSession();
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No lesson runs on a record that is not stored.
        clearLearningStack();
        emit changed();
        std::rethrow_exception(failure);
    }
    // Counted only once the lesson's record is stored.
    profileServicePod().increaseSwipeSessionsCount();
    lastAnswerAt_ = clockPod().now();
    emit changed();
    co_return true;
}

// Rebuilds the remaining stack in the middle of a lesson. Terms still to come are kept, new ones
// fill the limit, and answers already given stay as they are. It contains no wait, so no answer
// can come in between, and the changed record is stored with its next save.
void LearningManager::applyChangedSettings() {
    if (!activeSession_ || !preferences_ || endRun_ || isBusy()) return;
    const std::optional<LearningCourse> course = currentCourse();
    if (!course) return;
    const FlashcardLearningPreferences prefs = userPreferencesPod().state().flashcardLearningPreferences;
    const auto cardSettings = [](const FlashcardLearningPreferences& p) {
        return std::make_tuple(p.cardTypeLearningText, p.cardTypeTranslationText, p.cardTypeSoundOnly,
                               p.cardTypeMatchPairs, p.cardTypeOneOfFourTranslation, p.cardTypeOneOfFourTerm,
                               p.cardTypeTypingMode, p.deckFillingMode, p.isUnlimitedSession, p.order,
                               p.sessionWordsLimit);
    };
    // Just the settings that shape the stack are compared. A change to another preference leaves
    // the cards and their order alone.
    if (cardSettings(prefs) == cardSettings(*preferences_)) return;

    // The kept terms: from the top down, each term of the course once.
    std::vector<WordRef> kept;
    std::set<std::int64_t> keptIds;
    std::vector<WordRef> keptUnsaved;
    for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) {
        const CardRef& card = *it;
        // Cards with several terms do not make a term kept. They are built again from the new
        // plan, and their terms can return as candidates from the deck.
        if (card->isMatchPairs() || card->isOneOfFour()) continue;
        const WordRef w = card->word();
        if (!w || !belongsToCourse(*w, *course)) continue;
        if (w->id == kUnsavedRecordId) {
            // Unsaved terms share one id, so the set of ids would keep just the first of them.
            // They are told apart by object.
            if (std::find(keptUnsaved.begin(), keptUnsaved.end(), w) != keptUnsaved.end()) continue;
            keptUnsaved.push_back(w);
        } else if (!keptIds.insert(w->id).second) {
            continue;
        }
        kept.push_back(w);
    }
    std::set<std::int64_t> answeredIds;
    for (const RepetitionAction& a : actions_) {
        if (a.word) answeredIds.insert(a.word->id);
        for (const WordRef& w : a.words) answeredIds.insert(w->id);
    }
    // A term answered wrongly whose card was put back is both answered and still to come. It
    // counts as kept, or it would use up the limit twice.
    for (std::int64_t id : keptIds) answeredIds.erase(id);

    if (prefs.deckFillingMode != preferences_->deckFillingMode) {
        kept = LearningManagerHelper::filterWordsForLearningMode(kept, prefs.deckFillingMode);
    }
    const std::int64_t limit = LearningSessionLimits::limitFor(prefs);
    // With a limit of 10, answers to terms 1, 2 and 3 and term 3 put back, two terms count as
    // answered and the budget is 8. If 5 terms are kept, term 3 among them, 3 are left for new
    // ones.
    std::int64_t budget = limit - static_cast<std::int64_t>(answeredIds.size());
    if (limit != LearningSessionLimits::kNoLimit) {
        // The budget is negative when the limit was lowered below what is already answered: a
        // limit of 5 after 8 terms gives -3. Nothing is kept then, and no new terms are added
        // either.
        const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, budget));
        if (kept.size() > keep) kept.resize(keep);
        budget -= static_cast<std::int64_t>(kept.size());
    }
    // Answered and kept terms are both ruled out as candidates, so the refill does not bring back
    // a term that is done or add one that is already in the stack.
    std::set<std::int64_t> taken = answeredIds;
    for (const WordRef& w : kept) taken.insert(w->id);

    std::vector<WordRef> fresh;
    if (limit == LearningSessionLimits::kNoLimit || budget > 0) {
        // A term an old multi-term card holds is taken as that card's object.
        std::map<std::int64_t, WordRef> heldByOldCards;
        for (const CardRef& card : cards_) {
            if (!card->isMatchPairs() && !card->isOneOfFour()) continue;
            for (const WordRef& w : card->words().value_or(std::vector<WordRef>{})) heldByOldCards.emplace(w->id, w);
        }
        std::vector<WordRef> candidates;
        for (const WordRef& w : wordsServicePod().currentDeck()) {
            if (!w || taken.contains(w->id)) continue;
            if (poolIds_ && !poolIds_->contains(w->id)) continue;
            if (!belongsToCourse(*w, *course)) continue;
            const auto held = heldByOldCards.find(w->id);
            candidates.push_back(held != heldByOldCards.end() ? held->second : w);
        }
        // Without a limit the budget is not a real count, so 0 is passed in its place.
        fresh = LearningManagerHelper::prepareWordsByMode(
            candidates, prefs.deckFillingMode, limit == LearningSessionLimits::kNoLimit ? 0 : budget);
    }
    std::vector<WordRef> terms = kept;
    terms.insert(terms.end(), fresh.begin(), fresh.end());
    const std::vector<WordRef> ordered = LearningManagerHelper::orderWordsForSession(terms, prefs.order);
    const LearningStackPlan plan =
        LearningManagerHelper::buildStackPlan(ordered, prefs, LocaleX::isScriptBased(course->originLocale()));
    std::vector<CardRef> renderable;
    for (const CardRef& card : plan.cards) {
        if (canRenderCard(*card)) renderable.push_back(card);
    }
    const auto oldCount = static_cast<std::int64_t>(cards_.size());
    setStack(std::move(renderable), prefs.order == FlashcardLearningOrder::random);
    // Changed by the difference, so that cards already answered stay counted. With 10 planned, 6
    // left and a new stack of 8 the count becomes 12. The old size has to be read before setStack
    // replaces the cards.
    plannedCardsCount_ += static_cast<std::int64_t>(cards_.size()) - oldCount;
    preferences_ = prefs;
    activeSession_->plannedWordsCount =
        static_cast<std::int64_t>(answeredIds.size()) + static_cast<std::int64_t>(plan.plannedWordsCount());
    // The next answer is timed from the rebuilt stack, not from the answer before the settings
    // were changed.
    lastAnswerAt_ = clockPod().now();
    emit changed();
}

}  // namespace tavirol
