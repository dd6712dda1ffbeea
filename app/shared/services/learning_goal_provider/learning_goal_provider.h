#pragma once
// The learning goal: the daily learning time picked during onboarding (and changed later on
// the learning-goal sheet), kept in the profile's onboarding answers and mirrored to the
// backend profile. It sets the words targets of the statistics: the month target and,
// through it, the daily words goal of the week.
#include "api/me/me_api.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/models/onboarding_data.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace tavirol {

// What the goal reads and writes of the signed-in user's profile (the profile service).
class OnboardingAnswersSource : public QObject {
    Q_OBJECT
public:
    ~OnboardingAnswersSource() override = default;
    virtual std::optional<OnboardingData> onboardingData() const = 0;
    // Replaces the answers and starts the local save of the profile; listeners see the new
    // answers at once.
    virtual void updateOnboardingData(OnboardingData data) = 0;

signals:
    // The profile (and maybe its answers) changed.
    void changed();
};

namespace LearningGoal {
// 200, 400 and 600 words a month.
std::int64_t monthlyWordsTarget(LearningTime time);
// The month target / 30, rounded half away from zero: 7, 13, 20.
std::int64_t dailyWordsGoal(LearningTime time);
QString titleKey(LearningTime time);
QString subtitleKey(LearningTime time);
// A profile patch with only the learning time.
PatchMeRequest learningTimePatch(LearningTime time);
// The answers with the new learning time and every other answer kept; new answers holding
// only the learning time when there are none.
OnboardingData onboardingDataWithLearningTime(const std::optional<OnboardingData>& data, LearningTime time);
}  // namespace LearningGoal

// The current goal, following the profile; `changed` only when the goal itself changes.
class OnboardingLearningTime : public QObject {
    Q_OBJECT
public:
    explicit OnboardingLearningTime(std::shared_ptr<OnboardingAnswersSource> source);
    std::optional<LearningTime> value() const { return value_; }

signals:
    void changed();

private:
    std::optional<LearningTime> read() const;
    std::shared_ptr<OnboardingAnswersSource> source_;
    std::optional<LearningTime> value_;
};

// Saving a goal: the profile first (not waiting for its local save), then the backend;
// a failed backend update is logged and never undoes the local change.
class SaveLearningTime {
public:
    SaveLearningTime(std::shared_ptr<OnboardingAnswersSource> source, std::shared_ptr<MeApi> me);
    QCoro::Task<void> operator()(LearningTime time) const;

private:
    std::shared_ptr<OnboardingAnswersSource> source_;
    std::shared_ptr<MeApi> me_;
    DevLogger log_{QStringLiteral("learning_goal")};
};

// Bound by the composition root to the profile service.
extern const Pod<OnboardingAnswersSource> onboardingAnswersSourcePod;
extern const Pod<OnboardingLearningTime> onboardingLearningTimePod;
extern const Pod<SaveLearningTime> saveLearningTimePod;

}  // namespace tavirol
