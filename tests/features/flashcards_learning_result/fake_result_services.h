/*
 * Stands in for the services behind the lesson results, so a test dictates each answer and reads
 * back what the flow did. A test fills the public fields first; the overrides return them, while
 * actions such as sounds, toasts and navigation append their name and argument to one ordered
 * list. Terms marked as learned go to a separate id list. Some coroutines first pass a gate, so a
 * slow loader or an open dialog can be held exactly as long as the test needs.
 */
#pragma once
// The result flow's seam for tests: values set by the test, calls recorded by name, and
// gates that hold a loader until the test opens them.
#include "base/errors/app_error.h"
#include "features/flashcards_learning_result/flashcards_learning_result_ports.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QStringList>
#include <map>
#include <set>

namespace tavirol::test {

// One answered term of a lesson, as the results read it.
inline WordFlashcardsSessionStats answer(std::int64_t id, LearningSessionWordOutcome outcome, bool isNew = false) {
    WordFlashcardsSessionStats s;
    s.wordIsarId = id;
    s.outcome = outcome;
    // An almost answer counts as remembered too; only dontRemember clears the flag.
    s.wasRemembered = outcome != LearningSessionWordOutcome::dontRemember;
    s.isNewWord = isNew;
    return s;
}

// Open by default, so a test that does not care about timing never suspends here. To hold a
// coroutine, set isOpen to false before it reaches pass().
class ResultGate : public QObject {
    Q_OBJECT
public:
    bool isOpen = true;
    void open() {
        // The flag is set before the signal, so a woken coroutine that reaches the gate again goes
        // straight through.
        isOpen = true;
        emit opened();
    }
    QCoro::Task<void> pass() {
        // A signal is lost on whoever starts to wait after it was emitted; the flag lets such late
        // callers pass instead of hanging.
        if (!isOpen) co_await qCoro(this, &ResultGate::opened);
    }
signals:
    void opened();
};

class FakeResultServices : public FlashcardsLearningResultServices {
public:
    std::optional<FlashcardsSession> activeEnded;
    std::optional<FlashcardsSession> last;
    std::optional<SessionTreatsTally> tally;
    std::map<std::int64_t, WordIsar> terms;
    bool confidenceCheck = true;
    bool permitted = false;
    bool timeToAsk = false;
    std::int64_t todayCount = 1;
    bool firstStudyDay = false;
    bool onboarding = false;
    bool allowedAfterRequest = false;
    bool treatsShown = true;
    std::set<std::int64_t> failingMarks;
    // Set: the treats switch and storing the reminder question throw an AppError with this key.
    std::optional<QString> failWith;
    QStringList calls;
    std::vector<std::int64_t> marked;
    ResultGate termsGate, firstDayGate, dialogGate, permissionGate;

    std::optional<FlashcardsSession> endedActiveSession() override { return activeEnded; }
    QCoro::Task<std::optional<FlashcardsSession>> lastSession() override { co_return std::as_const(last); }
    QCoro::Task<std::optional<SessionTreatsTally>> pendingTreatsTally() override { co_return std::as_const(tally); }
    // Looks the ids up only after the gate opens. The result follows the order of the ids, and an
    // id without a term is left out rather than reported.
    QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t> ids) override {
        co_await termsGate.pass();
        std::vector<WordIsar> found;
        for (auto id : ids) {
            if (auto it = terms.find(id); it != terms.end()) found.push_back(it->second);
        }
        co_return found;
    }
    void saveMissedWord(QString text, QString translation) override {
        calls << QStringLiteral("saveMissedWord:") + text + QStringLiteral("/") + translation;
    }
    bool isConfidenceCheckEnabled() override { return confidenceCheck; }
    QCoro::Task<bool> hasNotificationPermission() override { co_return std::as_const(permitted); }
    QCoro::Task<bool> isTimeToAskForReminders() override { co_return std::as_const(timeToAsk); }
    QCoro::Task<std::int64_t> todaysLessonsCount() override { co_return std::as_const(todayCount); }
    QCoro::Task<bool> isFirstStudyDay() override {
        co_await firstDayGate.pass();
        co_return std::as_const(firstStudyDay);
    }
    void updateLastTimeAskedForReminders() override {
        // Fails before recording, so a missing entry in the calls proves that nothing was stored.
        failIfTold();
        calls << QStringLiteral("askedForReminders");
    }
    QCoro::Task<void> markAsLearned(WordIsar term) override {
        // Shares its gate with termsByIds, so closing it holds the loading and the marking alike.
        co_await termsGate.pass();
        if (failingMarks.contains(term.id)) throw AppError(QStringLiteral("common.errors.unknown"));
        marked.push_back(term.id);
    }
    bool continuesOnboarding() override { return onboarding; }
    QCoro::Task<void> nextOnboardingStep() override {
        calls << QStringLiteral("nextOnboardingStep");
        co_return;
    }
    void goHome() override { calls << QStringLiteral("goHome"); }
    QCoro::Task<void> requestNotificationPermission() override {
        // Recorded before the gate, so a test can see that the request was made while its answer
        // is still pending.
        calls << QStringLiteral("requestPermission");
        co_await permissionGate.pass();
    }
    // Answers from its own field, not from permitted, so a test can start without the permission
    // and still choose how the request ends.
    QCoro::Task<bool> refreshNotificationPermission() override { co_return std::as_const(allowedAfterRequest); }
    void reportReminderEnabled() override { calls << QStringLiteral("reminderReward"); }
    QCoro::Task<void> showGoToAppSettingsDialog(QString subtitleKey) override {
        calls << QStringLiteral("settingsDialog:") + subtitleKey;
        co_await dialogGate.pass();
    }
    void showSuccessToast(QString key) override { calls << QStringLiteral("successToast:") + key; }
    void showErrorToast(QString key) override { calls << QStringLiteral("errorToast:") + key; }
    void playSuccessSound() override { calls << QStringLiteral("successSound"); }
    void playStreakSound() override { calls << QStringLiteral("streakSound"); }
    void playTreatLandSound() override { calls << QStringLiteral("treatLandSound"); }
    bool isTreatsShown() override {
        failIfTold();
        return treatsShown;
    }
    QCoro::Task<std::optional<LessonShareData>> lessonShareData(FlashcardsSession session) override {
        co_return LessonShareData{.wordsAreNew = false, .termCount = FlashcardsSessionX::totalUniqueTerms(session)};
    }
    QCoro::Task<void> shareLesson(QString caption, LessonShareData, QPointer<QQuickItem>) override {
        calls << QStringLiteral("share:") + caption;
        co_return;
    }

private:
    void failIfTold() const {
        if (failWith) throw AppError("the result service failed", *failWith);
    }
};

}  // namespace tavirol::test
