#pragma once
// The profile's onboarding answers held in memory, as the profile service would give them:
// an update replaces them and notifies at once.
#include "shared/services/learning_goal_provider/learning_goal_provider.h"

namespace tavirol::test {

class FakeOnboardingAnswers final : public OnboardingAnswersSource {
public:
    std::optional<OnboardingData> onboardingData() const override { return data; }
    void updateOnboardingData(OnboardingData next) override {
        data = std::move(next);
        ++updates;
        emit changed();
    }
    // A change of the profile that leaves the answers as they are.
    void touch() { emit changed(); }

    std::optional<OnboardingData> data;
    int updates = 0;
};

}  // namespace tavirol::test
