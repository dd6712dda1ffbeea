#pragma once
// What the account screens need of the onboarding flow: starting or resuming it, moving on
// after sign-up, the name typed on the sign-up form, and the answers given so far. The
// onboarding view model serves it (features/onboarding/onboarding_adapters.h).
#include "base/di/pod.h"
#include "shared/models/onboarding_data.h"
#include "shared/models/profile.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// The onboarding answers that the profile sync sends.
struct OnboardingAnswers {
    std::optional<QString> name;
    std::optional<AgeRange> age;
    std::optional<LearningTime> learningTime;
    std::optional<OnboardingProficiency> proficiency;
    std::int64_t notificationTime = 11;
    std::vector<OnboardingGoal> goals;
    std::vector<OnboardingInterest> interests;

    bool operator==(const OnboardingAnswers&) const = default;
};

class OnboardingFlow {
public:
    virtual ~OnboardingFlow() = default;
    // Shows the first onboarding step (pushed on top of the current page).
    virtual QCoro::Task<void> startOnboarding() = 0;
    // Resumes at the profile's stored step.
    virtual QCoro::Task<void> restoreOnboardingSession(Profile profile) = 0;
    // Moves from the step on top of the router to the next one; returns at once (the move
    // runs on).
    virtual void nextOnboardingStep() = 0;
    virtual void setName(QString name) = 0;
    virtual OnboardingAnswers answers() const = 0;
};

extern const Pod<OnboardingFlow> onboardingFlowPod;

}  // namespace tavirol
