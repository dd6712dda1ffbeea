#pragma once
// The learning goal's view of the profile, and the statistics kit's view of the learning
// goal. Bound in the composition root.
#include "shared/components/stats/stats_kit.h"
#include "shared/services/learning_goal_provider/learning_goal_provider.h"

namespace tavirol {

// The onboarding answers ProfileService holds for the signed-in user.
class ProfileOnboardingAnswers final : public OnboardingAnswersSource {
    Q_OBJECT
public:
    ProfileOnboardingAnswers();
    std::optional<OnboardingData> onboardingData() const override;
    void updateOnboardingData(OnboardingData data) override;
};

// The goal the learning-goal sheet shows and saves.
class ProfileLearningGoal final : public LearningGoalAccess {
    Q_OBJECT
public:
    ProfileLearningGoal();
    std::optional<LearningTime> current() const override;
    QCoro::Task<void> save(LearningTime goal) override;
};

}  // namespace tavirol
