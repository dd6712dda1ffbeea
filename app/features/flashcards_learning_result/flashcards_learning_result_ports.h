#pragma once
// What the lesson result flow needs from the rest of the application, in one narrow seam:
// the finished lesson and its treats, the terms, the reminder question, the day's lessons,
// the course's study days, the hand-over at the end, the permission request, the sounds,
// the treats display and the lesson share. AppResultServices serves it from the
// application's services; tests put a fake in flashcardsLearningResultServicesPod.
#include "base/di/pod.h"
#include "features/share_card/share_card_data.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/flashcards_session_treats.h"
#include "shared/models/word_isar.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

class FlashcardsLearningResultServices {
public:
    virtual ~FlashcardsLearningResultServices() = default;

    // ---- the lesson ----
    // The engine's lesson record when it has an end time, else none.
    virtual std::optional<FlashcardsSession> endedActiveSession() = 0;
    // The newest lesson record of the current course, once read.
    virtual QCoro::Task<std::optional<FlashcardsSession>> lastSession() = 0;
    // The treats of the lesson that ended last, once the report is over.
    virtual QCoro::Task<std::optional<SessionTreatsTally>> pendingTreatsTally() = 0;

    // ---- loaders ----
    // The stored terms of the ids; ids without a term are left out. Failures reach the caller.
    virtual QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t> ids) = 0;
    virtual void saveMissedWord(QString text, QString translation) = 0;
    virtual bool isConfidenceCheckEnabled() = 0;
    virtual QCoro::Task<bool> hasNotificationPermission() = 0;
    // Asked before, and more than four days ago (the current user's preferences).
    virtual QCoro::Task<bool> isTimeToAskForReminders() = 0;
    virtual QCoro::Task<std::int64_t> todaysLessonsCount() = 0;
    // Fewer than two days with an answered lesson in the current course.
    virtual QCoro::Task<bool> isFirstStudyDay() = 0;

    // ---- actions ----
    virtual void updateLastTimeAskedForReminders() = 0;
    // Appends the learned mark and saves the term; throws AppError("common.errors.unknown").
    virtual QCoro::Task<void> markAsLearned(WordIsar term) = 0;
    // The profile's onboarding step is the lesson result or the review request after it.
    virtual bool continuesOnboarding() = 0;
    virtual QCoro::Task<void> nextOnboardingStep() = 0;
    virtual void goHome() = 0;

    // ---- reminders ----
    // Asks for the notification permission; completes when the request is over.
    virtual QCoro::Task<void> requestNotificationPermission() = 0;
    // Refreshes the watched permission and gives its new value.
    virtual QCoro::Task<bool> refreshNotificationPermission() = 0;
    // Queues the one-time reward for turning reminders on.
    virtual void reportReminderEnabled() = 0;
    virtual QCoro::Task<void> showGoToAppSettingsDialog(QString subtitleKey) = 0;
    virtual void showSuccessToast(QString key) = 0;
    virtual void showErrorToast(QString key) = 0;

    // ---- sounds and haptics (failures are swallowed) ----
    virtual void playSuccessSound() = 0;
    virtual void playStreakSound() = 0;
    virtual void playTreatLandSound() = 0;

    // ---- treats and sharing ----
    // Treats are on in the remote configuration and a balance snapshot is loaded.
    virtual bool isTreatsShown() = 0;
    virtual QCoro::Task<std::optional<LessonShareData>> lessonShareData(FlashcardsSession session) = 0;
    // Draws the lesson card in the window of `context` and opens the share sheet.
    virtual QCoro::Task<void> shareLesson(QString caption, LessonShareData data, QPointer<QQuickItem> context) = 0;
};

// The application's services. Treats show while the treats engine is on and has loaded the
// user's snapshot; until the share card is built, a share only logs its caption.
class AppResultServices : public FlashcardsLearningResultServices {
public:
    std::optional<FlashcardsSession> endedActiveSession() override;
    QCoro::Task<std::optional<FlashcardsSession>> lastSession() override;
    QCoro::Task<std::optional<SessionTreatsTally>> pendingTreatsTally() override;
    QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t> ids) override;
    void saveMissedWord(QString text, QString translation) override;
    bool isConfidenceCheckEnabled() override;
    QCoro::Task<bool> hasNotificationPermission() override;
    QCoro::Task<bool> isTimeToAskForReminders() override;
    QCoro::Task<std::int64_t> todaysLessonsCount() override;
    QCoro::Task<bool> isFirstStudyDay() override;
    void updateLastTimeAskedForReminders() override;
    QCoro::Task<void> markAsLearned(WordIsar term) override;
    bool continuesOnboarding() override;
    QCoro::Task<void> nextOnboardingStep() override;
    void goHome() override;
    QCoro::Task<void> requestNotificationPermission() override;
    QCoro::Task<bool> refreshNotificationPermission() override;
    void reportReminderEnabled() override;
    QCoro::Task<void> showGoToAppSettingsDialog(QString subtitleKey) override;
    void showSuccessToast(QString key) override;
    void showErrorToast(QString key) override;
    void playSuccessSound() override;
    void playStreakSound() override;
    void playTreatLandSound() override;
    bool isTreatsShown() override;
    QCoro::Task<std::optional<LessonShareData>> lessonShareData(FlashcardsSession session) override;
    QCoro::Task<void> shareLesson(QString caption, LessonShareData data, QPointer<QQuickItem> context) override;
};

extern const Pod<FlashcardsLearningResultServices> flashcardsLearningResultServicesPod;

}  // namespace tavirol
