#pragma once
// The lesson engine as the lesson views see it: the stack (top card last), the answers so
// far, the flags that block touches, the milestone, and the operations the views call. The
// default implementation forwards to learningProvider; tests put a fake in its place.
#include "base/di/pod.h"
#include "shared/managers/learning_session_milestone.h"
#include "shared/managers/repetition_action.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/learning_session_word_outcome.h"
#include "shared/models/locale_code.h"

#include <QCoroTask>
#include <QObject>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

class LessonEngine : public QObject {
    Q_OBJECT
public:
    virtual const std::vector<CardRef>& cards() const = 0;
    virtual std::size_t answeredCount() const = 0;
    virtual std::int64_t plannedCardsCount() const = 0;
    virtual bool isCompletingCard() const = 0;
    virtual bool isUndoing() const = 0;
    bool isBusy() const { return isCompletingCard() || isUndoing(); }
    // The lesson's cards were prepared (and it has not been cleared since).
    virtual bool isActive() const = 0;
    virtual std::optional<LearningSessionMilestone> activeMilestone() const = 0;
    // Raised when a failed completion or undo restored the stack.
    virtual std::int64_t cardsRevision() const = 0;

    // True when a lesson stack was prepared; errors reach the caller.
    virtual QCoro::Task<bool> prepareLearningCards(std::vector<WordRef> words, std::vector<WordRef> pool) = 0;
    virtual void rememberCard() = 0;
    virtual void dontRememberCard() = 0;
    virtual void undoAction() = 0;
    virtual void applyChangedSettings() = 0;
    virtual void dismissActiveMilestone(int count) = 0;
    virtual QCoro::Task<void> endSession() = 0;
    virtual void clearLearningStack() = 0;
    virtual std::optional<std::pair<QString, LocaleCode>> getTextAndLanguageToPlay(bool frontSide) const = 0;

    // The exercise cards' answers, started without waiting (dropped while busy).
    virtual void completeOneOfFourCard(int /*mistakes*/) {}
    // Mistakes by term id; a term missing from the map made none.
    virtual void completeMatchPairsCard(std::map<std::int64_t, int> /*mistakesByWordId*/) {}
    virtual void handleTypingResult(LearningSessionWordOutcome /*outcome*/, LearningSessionAnswerEvent /*event*/) {}
    // The answers of the running lesson, oldest first.
    virtual std::vector<RepetitionAction> answeredActions() const { return {}; }

signals:
    void changed();
};

// Defaults to the process's LearningManager.
extern const Pod<LessonEngine> lessonEnginePod;

}  // namespace tavirol
