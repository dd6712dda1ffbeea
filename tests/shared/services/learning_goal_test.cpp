// The learning goal over the profile's onboarding answers and the backend profile (the
// loopback fake backend).
#include "shared/services/learning_goal_provider/learning_goal_provider.h"

#include "api/api_test_base.h"
#include "shared/services/learning_stats_calculations.h"
#include "support/fake_onboarding_answers.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

const std::string kMe = "/api/v1/public/me";

class LearningGoalTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        answers = std::make_shared<FakeOnboardingAnswers>();
        // The override comes before the first use of the goal pods, so they read these answers and
        // not the real profile.
        onboardingAnswersSourcePod.overrideWith(answers);
        signIn();
    }
    std::shared_ptr<FakeOnboardingAnswers> answers;
};

TEST_F(LearningGoalTest, TargetsAndKeysOfEachLearningTime) {
    struct Case {
        LearningTime time;
        std::int64_t monthly;
        std::int64_t daily;
        const char* title;
    };
    // The daily goal is the monthly target over 30 days, rounded to the nearest whole: 200 / 30 =
    // 6.67 gives 7, 400 / 30 = 13.33 gives 13, and 600 / 30 gives 20.
    for (const auto& c : {Case{LearningTime::fiveMinsDaily, 200, 7, "onboarding.learningTime.5MinsDaily"},
                          Case{LearningTime::tenMinsDaily, 400, 13, "onboarding.learningTime.10MinsDaily"},
                          Case{LearningTime::fifteenMinsOrMore, 600, 20, "onboarding.learningTime.15MinsOrMore"}}) {
        EXPECT_EQ(LearningGoal::monthlyWordsTarget(c.time), c.monthly);
        EXPECT_EQ(LearningGoal::dailyWordsGoal(c.time), c.daily);
        // The goal and the statistics each offer this figure, and the two must agree for a user to
        // see one daily goal.
        EXPECT_EQ(LearningGoal::dailyWordsGoal(c.time), LearningStatsCalculations::dailyWordsGoal(c.monthly));
        EXPECT_EQ(LearningGoal::titleKey(c.time), c.title);
        EXPECT_EQ(LearningGoal::subtitleKey(c.time), QString::fromUtf8(c.title) + "Subtitle");
    }
}

TEST_F(LearningGoalTest, SavingChangesOnlyTheLearningTimeAndPatchesItAlone) {
    // The other fields are filled so that a save which rebuilt the answers from the learning time
    // alone would show up in the comparison below.
    OnboardingData before;
    before.ageRange = AgeRange::from25to34;
    before.goalStrings = std::vector<QString>{"aceMyTest"};
    before.learningLanguage = "es";
    before.learningTime = LearningTime::fiveMinsDaily;
    answers->data = before;
    backend.script("PATCH", kMe, ScriptedAnswer::json(Json{{"learning_time", "fifteenMinsOrMore"}}));

    int goalChanges = 0;
    QObject::connect(&onboardingLearningTimePod(), &OnboardingLearningTime::changed, [&] { ++goalChanges; });
    EXPECT_EQ(onboardingLearningTimePod().value(), LearningTime::fiveMinsDaily);
    // This announces a change of the answers while the learning time stays the same. The goal must
    // filter it out, or its listeners would react to unrelated edits of the profile.
    answers->touch();
    EXPECT_EQ(goalChanges, 0) << "a change of the profile that keeps the goal";

    run(saveLearningTimePod()(LearningTime::fifteenMinsOrMore));
    OnboardingData expected = before;
    expected.learningTime = LearningTime::fifteenMinsOrMore;
    EXPECT_EQ(answers->data, expected);
    EXPECT_EQ(goalChanges, 1);
    EXPECT_EQ(onboardingLearningTimePod().value(), LearningTime::fifteenMinsOrMore);
    EXPECT_EQ(backend.lastRequest().method, "PATCH");
    // The body holds the one changed field, so the request cannot overwrite other profile values
    // on the server.
    EXPECT_EQ(backend.lastRequest().jsonBody(), (Json{{"learning_time", "fifteenMinsOrMore"}}));
}

TEST_F(LearningGoalTest, WithoutAnswersAndWithTheBackendDownTheGoalStillLands) {
    // The connection closes without an answer. The save must still store the goal locally and
    // finish; the failed sync leaves one log line.
    backend.script("PATCH", kMe, ScriptedAnswer::closed());
    // With no answers the goal is empty and not some default time, so the dereference further down
    // is valid only after the save.
    EXPECT_EQ(onboardingLearningTimePod().value(), std::nullopt);
    run(saveLearningTimePod()(LearningTime::tenMinsDaily));
    OnboardingData only;
    only.learningTime = LearningTime::tenMinsDaily;
    EXPECT_EQ(answers->data, only);
    EXPECT_EQ(onboardingLearningTimePod().value(), LearningTime::tenMinsDaily);
    EXPECT_EQ(LearningGoal::monthlyWordsTarget(*onboardingLearningTimePod().value()), 400);
    EXPECT_EQ(logText().count("Failed to sync the learning time"), 1);
}

}  // namespace
}  // namespace tavirol::test
