// The motion of the sign-up intro's night stage at chosen times: the wave and the cycle, the
// stars' twinkle, the shooting stars, the mascot's lift, and the clock QML drives them with.
#include "features/auth/auth_option.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tavirol::test {
namespace {

namespace Stage = SignUpNightStage;

struct At {
    const char* what;
    double got;
    double expected;
};

void expectAll(const std::vector<At>& cases) {
    for (const auto& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-9) << c.what;
}

void expectStreak(const Stage::Streak& got, const Stage::Streak& expected, const std::string& what) {
    EXPECT_NEAR(got.dx, expected.dx, 1e-9) << what;
    EXPECT_NEAR(got.dy, expected.dy, 1e-9) << what;
    EXPECT_NEAR(got.opacity, expected.opacity, 1e-9) << what;
}

TEST(SignUpNightStageTest, WaveAndCycleAtChosenTimes) {
    expectAll({
        {"a wave at its delay", Stage::wave(0.7, 2.4, 0.7), 0},
        {"a wave a quarter period on", Stage::wave(1.3, 2.4, 0.7), 0.5},
        {"a wave half a period on", Stage::wave(1.9, 2.4, 0.7), 1},
        {"a wave a whole period on", Stage::wave(3.1, 2.4, 0.7), 0},
        {"a wave before its delay", Stage::wave(0.1, 2.4, 0.7), 0.5},
        {"a cycle at its start", Stage::cycle(0, 4.8, 0), 0},
        {"a cycle three quarters on", Stage::cycle(3.6, 4.8, 0), 0.75},
        {"a cycle past its period starts again", Stage::cycle(6, 4.8, 0), 0.25},
        {"a cycle before its delay", Stage::cycle(0.7, 6, 2.2), 0.75},
        {"a cycle after its delay", Stage::cycle(3.7, 6, 2.2), 0.25},
    });
}

TEST(SignUpNightStageTest, StarsTwinkleFromDimToFullEachOnItsOwnDelay) {
    expectAll({
        {"star 0 at the start", Stage::starOpacity(0, 0), 0.3},
        {"star 0 a quarter period on", Stage::starOpacity(0, 0.6), 0.65},
        {"star 0 half a period on", Stage::starOpacity(0, 1.2), 1},
        {"star 2 at its delay of 0.7 s", Stage::starOpacity(2, 0.7), 0.3},
        {"star 2 half a period after its delay", Stage::starOpacity(2, 1.9), 1},
        {"star 11 at its delay of 3.85 s", Stage::starOpacity(11, 3.85), 0.3},
    });
    // Over the whole clock every star stays between 0.3 and 1 and reaches both.
    for (int i = 0; i < 12; ++i) {
        double low = 1, high = 0;
        for (double s = 0; s < Stage::kClockSeconds; s += 0.05) {
            low = std::min(low, Stage::starOpacity(i, s));
            high = std::max(high, Stage::starOpacity(i, s));
        }
        EXPECT_GE(low, 0.3 - 1e-9) << i;
        EXPECT_LE(high, 1 + 1e-9) << i;
        EXPECT_NEAR(low, 0.3, 0.01) << i;
        EXPECT_NEAR(high, 1, 0.01) << i;
    }
}

TEST(SignUpNightStageTest, AShootingStarCrossesInTheLastQuarterOfItsCycle) {
    struct Case {
        double p;
        Stage::Streak expected;
    };
    const std::vector<Case> cases{
        {0, {}},
        {0.5, {}},
        {0.7499, {}},
        {0.75, {0, 0, 0}},
        {0.775, {30, 13, 0.5}},     // fading in over the first fifth
        {0.8125, {75, 32.5, 0.75}},  // then fading out
        {0.875, {150, 65, 0.5}},
        {0.95, {240, 104, 0.2}},
    };
    for (const auto& c : cases) expectStreak(Stage::shootingStar(c.p), c.expected, "p " + std::to_string(c.p));
}

TEST(SignUpNightStageTest, TheMascotRisesByUpTo1Point5PercentEveryThreeSeconds) {
    expectAll({
        {"at the start", Stage::mascotLift(0), 0},
        {"a quarter period on", Stage::mascotLift(0.75), 0.0075},
        {"at the top", Stage::mascotLift(1.5), 0.015},
        {"on the way down", Stage::mascotLift(2.25), 0.0075},
        {"back down", Stage::mascotLift(3), 0},
    });
}

// QML gives the stage's clock as a fraction of its 48 seconds.
TEST(SignUpNightStageTest, TheStageClockRunsTheMotionsAndLoopsWithoutAJump) {
    const AuthKit kit;
    const auto streak = [&](int index, double seconds) {
        const QVariantMap m = kit.shootingStar(index, seconds / Stage::kClockSeconds);
        return Stage::Streak{m.value("dx").toDouble(), m.value("dy").toDouble(), m.value("opacity").toDouble()};
    };
    expectAll({
        {"star 0 at 1.2 s", kit.starOpacity(0, 1.2 / Stage::kClockSeconds), 1},
        {"the mascot at 1.5 s", kit.mascotLift(1.5 / Stage::kClockSeconds), 0.015},
    });
    expectStreak(streak(0, 4.2), {150, 65, 0.5}, "the first streak, 4.8 s cycle, at 4.2 s");
    expectStreak(streak(1, 7.45), {150, 65, 0.5}, "the second streak, 6 s cycle from 2.2 s, at 7.45 s");
    expectStreak(streak(1, 4.2), {}, "the second streak is not out at 4.2 s");

    // Every period divides the 48 seconds: the end of the clock is its start.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(kit.starOpacity(i, 1), kit.starOpacity(i, 0), 1e-9) << "star " << i;
    // A streak ends its cycle where it started it: out of sight.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(streak(i, Stage::kClockSeconds - 1e-6).opacity, 0, 1e-5) << "streak " << i;
        EXPECT_EQ(streak(i, 0).opacity, 0) << "streak " << i;
    }
    EXPECT_NEAR(kit.mascotLift(1), kit.mascotLift(0), 1e-9);
}

}  // namespace
}  // namespace tavirol::test
