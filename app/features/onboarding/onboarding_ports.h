#pragma once
// What the onboarding engine reaches beyond the router, the identity, the backend clients
// and remote configuration: the profile, haptics and sounds, the welcome rewards, the
// sign-up reminder notification, the reminder set-up, and the dictionary search behind the
// term preloads. Each is a narrow interface with the application's implementation as the
// provider's default, so that tests put a recording fake in its place.
#include "base/di/pod.h"
#include "features/dictionary_pick_terms/dictionary_pick_terms_state.h"
#include "features/onboarding/onboarding_step_table.h"
#include "shared/models/learning_course.h"
#include "shared/models/profile.h"
#include "shared/models/treat_event.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavirol {

// The notification id of the sign-up reminder.
inline constexpr int kSignUpReactivationNotificationId = 5;

// The timers of the onboarding, in milliseconds (tests shorten them or drive them by hand
// through debounceTimersPod).
struct OnboardingTimings {
    int guideFlipDelayMs = 1000;       // flip -> swipe hint
    int interestPreloadDelayMs = 800;  // the last interest tap -> the term preload
};

extern const Pod<OnboardingTimings> onboardingTimingsPod;

class OnboardingServices {
public:
    virtual ~OnboardingServices() = default;

    // ---- the profile (each write saves the profile locally) ----
    virtual Profile profile() const = 0;
    // Stores the step (none for finalRedirection), also in the cloud user document.
    virtual void setOnboardingStep(OnboardingStep step) = 0;
    // Clears the stored step, locally and in the cloud user document.
    virtual void completeOnboarding() = 0;
    virtual void updateOnboardingData(OnboardingData data) = 0;
    // The reminder hour, also sent to the cloud user document and the backend profile.
    virtual void setNotificationTime(std::int64_t hour) = 0;

    // ---- feedback; silent while the user's switches are off ----
    virtual void lightImpact() = 0;
    virtual void playSound(OnboardingArrivalSound sound) = 0;

    // ---- the one-time welcome rewards (onboardingCompleted, reminderEnabled) ----
    virtual void reportOnce(TreatEventType type) = 0;

    // ---- the sign-up reminder, local notification kSignUpReactivationNotificationId ----
    // Replaces an earlier one with that id; the notifications service sets when it is due
    // (30 minutes ahead).
    virtual void scheduleSignUpReminder(QString title, QString body) = 0;
    virtual void cancelSignUpReminder() = 0;

    // ---- the reminder set-up page's submit ----
    // Stores the smart-reminders switch with the source "onboarding".
    virtual QCoro::Task<void> setSmartReminders(bool on) = 0;
    // True only when notifications are allowed and a push token was saved.
    virtual QCoro::Task<bool> requestNotificationPermission() = 0;
    // Reads the permission again for its watchers; throws when it cannot be read.
    virtual QCoro::Task<void> refreshNotificationPermission() = 0;
    virtual void showErrorToast(QString text) = 0;
    // The dialog that offers the system settings.
    virtual QCoro::Task<void> showGoToAppSettingsDialog(QString subtitleKey) = 0;
};

// The profile service, the player service, the haptics, the treats engine, the
// notification-permission layer, the local notifications (the sign-up reminder, due 30
// minutes ahead as the notifications service sets it) and the reminder settings (the
// smart-reminders switch).
class AppOnboardingServices final : public OnboardingServices {
public:
    Profile profile() const override;
    void setOnboardingStep(OnboardingStep step) override;
    void completeOnboarding() override;
    void updateOnboardingData(OnboardingData data) override;
    void setNotificationTime(std::int64_t hour) override;
    void lightImpact() override;
    void playSound(OnboardingArrivalSound sound) override;
    void reportOnce(TreatEventType type) override;
    void scheduleSignUpReminder(QString title, QString body) override;
    void cancelSignUpReminder() override;
    QCoro::Task<void> setSmartReminders(bool on) override;
    QCoro::Task<bool> requestNotificationPermission() override;
    QCoro::Task<void> refreshNotificationPermission() override;
    void showErrorToast(QString text) override;
    QCoro::Task<void> showGoToAppSettingsDialog(QString subtitleKey) override;
};

extern const Pod<OnboardingServices> onboardingServicesPod;

// One paging search of suggested terms (the pick-terms grid's search session).
class OnboardingPickTermsSearch {
public:
    virtual ~OnboardingPickTermsSearch() = default;
    // The terms the backend picks for the interests.
    virtual QCoro::Task<std::vector<PickSuggestion>> loadOnboardingPicks(std::vector<QString> interests) = 0;
    // `initial`, then further suggestions until the target count or the end of the search.
    virtual QCoro::Task<std::vector<PickSuggestion>> preloadUntilReady(std::vector<PickSuggestion> initial) = 0;
};

class OnboardingPickTermsSource {
public:
    virtual ~OnboardingPickTermsSource() = default;
    // The remote sense ids of the user's terms of the course.
    virtual QCoro::Task<std::vector<std::int64_t>> deckSenseIds(LearningCourse course) = 0;
    virtual std::unique_ptr<OnboardingPickTermsSearch> open(std::vector<QString> levels, LearningCourse course,
                                                            std::vector<std::int64_t> excludedSenseIds, int targetCount) = 0;
    // Starts loading a picture into the image cache; nothing waits for it.
    virtual void warmUpPicture(QString address) = 0;
};

// The words service and the dictionary's search session.
class AppOnboardingPickTermsSource final : public OnboardingPickTermsSource {
public:
    QCoro::Task<std::vector<std::int64_t>> deckSenseIds(LearningCourse course) override;
    std::unique_ptr<OnboardingPickTermsSearch> open(std::vector<QString> levels, LearningCourse course,
                                                    std::vector<std::int64_t> excludedSenseIds, int targetCount) override;
    void warmUpPicture(QString address) override;
};

extern const Pod<OnboardingPickTermsSource> onboardingPickTermsSourcePod;

}  // namespace tavirol
