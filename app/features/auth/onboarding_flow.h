#pragma once
// What the account screens need of the onboarding flow: starting or resuming it, moving on
// after sign-up, the name typed on the sign-up form, and the answers given so far. The
// onboarding view model implements it; until it exists, NavigatingOnboardingFlow stands in
// and only navigates.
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
    // Moves from the step on top of the router to the next one.
    virtual void nextOnboardingStep() = 0;
    virtual void setName(QString name) = 0;
    virtual OnboardingAnswers answers() const = 0;
};

extern const Pod<OnboardingFlow> onboardingFlowPod;

// The stand-in: navigation only. Start pushes the first step's route; restore goes home
// (or to welcome without a user) when no step is stored, to welcome when nobody is signed
// in, else pushes the stored step's route; next after sign-up goes to the sign-up success
// page. The answers start fresh (reminder hour 11) and keep the typed name.
class NavigatingOnboardingFlow final : public OnboardingFlow {
public:
    QCoro::Task<void> startOnboarding() override;
    QCoro::Task<void> restoreOnboardingSession(Profile profile) override;
    void nextOnboardingStep() override;
    void setName(QString name) override { answers_.name = std::move(name); }
    OnboardingAnswers answers() const override { return answers_; }

    // The route that shows a step ("" for steps without a page of their own).
    static QString routeNameOf(OnboardingStep step);

private:
    OnboardingAnswers answers_;
};

}  // namespace tavirol
