/*
 * Turns a learning time into words targets, text keys and profile changes, follows the time held
 * in the onboarding answers, and saves a new one. The follower and the save action work through
 * the same kind of source: a save writes the answers there first, and the source's signal makes
 * the follower read them again. Only after that local step does the save send its patch to the
 * backend.
 */
#include "shared/services/learning_goal_provider/learning_goal_provider.h"

#include "services/firebase/cloud_support.h"

#include <cmath>

namespace tavirol {

namespace LearningGoal {

std::int64_t monthlyWordsTarget(LearningTime time) {
    switch (time) {
        case LearningTime::fiveMinsDaily: return 200;
        case LearningTime::tenMinsDaily: return 400;
        case LearningTime::fifteenMinsOrMore: return 600;
    }
    // Reached only for a value outside the three enumerators; the daily goal then comes out as 0
    // too.
    return 0;
}

std::int64_t dailyWordsGoal(LearningTime time) {
    // Divides as double: 200 / 30 is 6.67 and rounds to 7, where whole-number division would give
    // 6.
    return static_cast<std::int64_t>(std::round(double(monthlyWordsTarget(time)) / 30.0));
}

QString titleKey(LearningTime time) {
    switch (time) {
        case LearningTime::fiveMinsDaily: return QStringLiteral("onboarding.learningTime.5MinsDaily");
        case LearningTime::tenMinsDaily: return QStringLiteral("onboarding.learningTime.10MinsDaily");
        case LearningTime::fifteenMinsOrMore: return QStringLiteral("onboarding.learningTime.15MinsOrMore");
    }
    return {};
}

QString subtitleKey(LearningTime time) { return titleKey(time) + QStringLiteral("Subtitle"); }

PatchMeRequest learningTimePatch(LearningTime time) {
    PatchMeRequest patch;
    patch.learningTime = OnboardingEnums::name(time);
    return patch;
}

OnboardingData onboardingDataWithLearningTime(const std::optional<OnboardingData>& data, LearningTime time) {
    OnboardingData out = data.value_or(OnboardingData{});
    out.learningTime = time;
    return out;
}

}  // namespace LearningGoal

// source_ is declared before value_ and so is set first; read() depends on that order.
OnboardingLearningTime::OnboardingLearningTime(std::shared_ptr<OnboardingAnswersSource> source)
    : source_(std::move(source)), value_(read()) {
    connect(source_.get(), &OnboardingAnswersSource::changed, this, [this] {
        const auto next = read();
        // The source also signals profile changes that leave the goal alone, so equal values stop
        // here. value_ is stored before the signal, so listeners calling value() get the new goal.
        if (next == value_) return;
        value_ = next;
        emit changed();
    });
}

// Missing answers and answers without a learning time both give no value.
std::optional<LearningTime> OnboardingLearningTime::read() const {
    const auto data = source_->onboardingData();
    return data ? data->learningTime : std::nullopt;
}

SaveLearningTime::SaveLearningTime(std::shared_ptr<OnboardingAnswersSource> source, std::shared_ptr<MeApi> me)
    : source_(std::move(source)), me_(std::move(me)) {}

QCoro::Task<void> SaveLearningTime::operator()(LearningTime time) const {
    source_->updateOnboardingData(LearningGoal::onboardingDataWithLearningTime(source_->onboardingData(), time));
    // Copies: the action may outlive this object while the request runs.
    const auto me = me_;
    const DevLogger log = log_;
    try {
        auto task = me->patchMe(LearningGoal::learningTimePatch(time));
        co_await task;
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Failed to sync the learning time"), LogError(e), cloud_support::currentStackTrace());
    }
}

const Pod<OnboardingAnswersSource> onboardingAnswersSourcePod;

const Pod<OnboardingLearningTime> onboardingLearningTimePod(
    [] { return std::make_shared<OnboardingLearningTime>(onboardingAnswersSourcePod.get()); });

const Pod<SaveLearningTime> saveLearningTimePod(
    [] { return std::make_shared<SaveLearningTime>(onboardingAnswersSourcePod.get(), meApiPod.get()); });

}  // namespace tavirol
