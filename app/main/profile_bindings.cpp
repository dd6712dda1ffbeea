/*
 * Two adapters that keep no data of their own: reads and writes go straight to the profile service
 * or the learning-time pods, and each constructor relays its source's change signal as the
 * interface's own.
 */
#include "main/profile_bindings.h"

#include "shared/services/profile_service.h"

namespace tavirol {

ProfileOnboardingAnswers::ProfileOnboardingAnswers() {
    connect(profileServicePod.get().get(), &ProfileService::changed, this, &OnboardingAnswersSource::changed);
}

std::optional<OnboardingData> ProfileOnboardingAnswers::onboardingData() const {
    return profileServicePod().profile().onboardingData;
}

void ProfileOnboardingAnswers::updateOnboardingData(OnboardingData data) {
    profileServicePod().updateOnboardingData(std::move(data));
}

ProfileLearningGoal::ProfileLearningGoal() {
    connect(onboardingLearningTimePod.get().get(), &OnboardingLearningTime::changed, this, &LearningGoalAccess::changed);
}

std::optional<LearningTime> ProfileLearningGoal::current() const { return onboardingLearningTimePod().value(); }

QCoro::Task<void> ProfileLearningGoal::save(LearningTime goal) {
    // Held in a local so the saver stays alive while this coroutine is suspended on the task it
    // started.
    const auto saver = saveLearningTimePod.get();
    auto saving = (*saver)(goal);
    co_await saving;
}

}  // namespace tavirol
