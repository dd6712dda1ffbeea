#pragma once
// What the last onboarding pages reach beyond the onboarding view model: the flow's moves,
// feedback (haptics, sounds), the current course's terms (the first pick and its undo, the
// first lesson), the home-screen widget, the store rating, and the terms the word-map page
// shows. Each is a narrow interface with the application's implementation as the provider's
// default, so that the page tests put a recording fake in its place.
#include "base/di/pod.h"
#include "base/time/instant.h"
#include "shared/models/profile.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tavirol {

class OnboardingEndServices {
public:
    virtual ~OnboardingEndServices() = default;

    // ---- the flow (OnboardingViewModel) ----
    virtual QCoro::Task<void> nextStep() = 0;
    virtual QCoro::Task<void> continueAfterUnavailablePickTerms() = 0;
    virtual void startOnboarding(bool replace) = 0;
    virtual QCoro::Task<void> restoreOnboardingSession(Profile profile, bool replace) = 0;
    virtual Profile profile() const = 0;

    // ---- feedback; silent while the user's switches are off ----
    virtual void heavyImpact() = 0;
    virtual void selectionFeedback() = 0;  // the selection click, then the select sound
    virtual void playMascotSound() = 0;
    virtual void playStreakSoundLater() = 0;  // the streak sound 450 ms later
    virtual void playWordAddedSound() = 0;

    // ---- the current course's terms ----
    // The ids of the signed-in user's terms of the current course.
    virtual QCoro::Task<std::vector<std::int64_t>> courseTermIds() = 0;
    // Deletes the terms; a failure is passed on.
    virtual QCoro::Task<void> deleteTerms(std::vector<std::int64_t> ids) = 0;
    // Prepares the first lesson from the deck; false when no lesson could be made.
    virtual QCoro::Task<bool> prepareLearningCards() = 0;

    // ---- the home-screen widget ----
    virtual QCoro::Task<bool> requestWidgetPin(QString source) = 0;
    virtual QCoro::Task<bool> isWidgetPlaced() = 0;
    virtual void logWidgetLater() = 0;

    // ---- the store rating ----
    virtual void setLastReviewRequestDate(Instant date) = 0;
    // Asks the store's review prompt when it is available; failures are swallowed.
    virtual QCoro::Task<void> requestStoreReview() = 0;
};

class AppOnboardingEndServices final : public OnboardingEndServices {
public:
    QCoro::Task<void> nextStep() override;
    QCoro::Task<void> continueAfterUnavailablePickTerms() override;
    void startOnboarding(bool replace) override;
    QCoro::Task<void> restoreOnboardingSession(Profile profile, bool replace) override;
    Profile profile() const override;
    void heavyImpact() override;
    void selectionFeedback() override;
    void playMascotSound() override;
    void playStreakSoundLater() override;
    void playWordAddedSound() override;
    QCoro::Task<std::vector<std::int64_t>> courseTermIds() override;
    QCoro::Task<void> deleteTerms(std::vector<std::int64_t> ids) override;
    QCoro::Task<bool> prepareLearningCards() override;
    QCoro::Task<bool> requestWidgetPin(QString source) override;
    QCoro::Task<bool> isWidgetPlaced() override;
    void logWidgetLater() override;
    void setLastReviewRequestDate(Instant date) override;
    QCoro::Task<void> requestStoreReview() override;
};

extern const Pod<OnboardingEndServices> onboardingEndServicesPod;

// The ids of the terms the onboarding's pick saved (the motivation page's back deletes
// exactly these). Lives for the process; a new pick replaces it.
struct OnboardingPickedTerms {
    std::vector<std::int64_t> ids;
};

extern const Pod<OnboardingPickedTerms> onboardingPickedTermsPod;

}  // namespace tavirol
