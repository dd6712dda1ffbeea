/*
 * Checks how the treats configuration is read from JSON that may be partly wrong. Bad values do
 * not throw here: each switch, amount or ladder falls back to its built-in value by itself while
 * its neighbours keep what was sent. The tests go from the switches through the amounts to the
 * ladders, and end with writing the amounts back out.
 */
#include "api/treats/treats_config.h"
#include "services/firebase/remote_config.h"

#include <gtest/gtest.h>

using namespace tavirol;

namespace {

struct ConfigCase {
    const char* name;
    Json input;
    bool enabled;
    bool testers;
    bool streakFreeze;
};

}  // namespace

// The switches lean in opposite directions. Treats are enabled by a boolean true and nothing else,
// while testers and streak freeze stay on unless the value is exactly false. So null and 0 leave
// them on, and the text "true" does not enable treats.
TEST(TreatsConfigTest, SwitchesAreReadByExactValues) {
    const std::vector<ConfigCase> cases = {
        {"empty object", Json::object(), false, true, true},
        {"not an object", Json::array({1}), false, true, true},
        {"enabled as text", {{"enabled", "true"}}, false, true, true},
        {"enabled true", {{"enabled", true}}, true, true, true},
        {"testers null, freeze 0", {{"testers", nullptr}, {"streak_freeze_enabled", 0}}, false, true, true},
        {"testers and freeze false", {{"testers", false}, {"streak_freeze_enabled", false}}, false, false, false},
    };
    for (const auto& c : cases) {
        const auto config = TreatsConfig::fromJson(c.input);
        EXPECT_EQ(config.enabled, c.enabled) << c.name;
        EXPECT_EQ(config.openToTesters, c.testers) << c.name;
        EXPECT_EQ(config.streakFreezeEnabled, c.streakFreeze) << c.name;
        EXPECT_EQ(config.amounts, TreatsAmounts::builtIn()) << c.name;
    }
    // Being a tester turns on a configuration that is otherwise off, but just when testers is not
    // false, as the third check shows.
    EXPECT_TRUE(RemoteConfig::withTesters(TreatsConfig::builtIn(), true).enabled);
    EXPECT_FALSE(RemoteConfig::withTesters(TreatsConfig::builtIn(), false).enabled);
    EXPECT_FALSE(RemoteConfig::withTesters(TreatsConfig::fromJson({{"testers", false}}), true).enabled);
    // A copyWith without arguments is not a plain copy: the source has no enabled key and so reads
    // as off, yet the copy is on. The freeze switch is carried over.
    const auto copy = TreatsConfig::fromJson({{"streak_freeze_enabled", false}}).copyWith();
    EXPECT_TRUE(copy.enabled);
    EXPECT_FALSE(copy.streakFreezeEnabled);
}

// Zero is a real amount and is kept, so a cap can be set to 0. A negative number, a text or null
// gives the built-in value, which is why -1 becomes 1 and "12" becomes 10. Fractions are cut:
// 99.99 gives 99.
TEST(TreatsConfigTest, AmountsTakeNonNegativeNumbersCutTowardZero) {
    const auto a = TreatsAmounts::fromJson(
        {{"answer", 2.9}, {"objective_correct", -1}, {"study_daily_cap", 0}, {"pack_finished", "12"},
         {"daily_study", nullptr}, {"backfill_max", 99.99}});
    EXPECT_EQ(a.answer, 2);
    EXPECT_EQ(a.objectiveCorrect, 1);
    EXPECT_EQ(a.studyDailyCap, 0);
    EXPECT_EQ(a.packFinished, 10);
    EXPECT_EQ(a.dailyStudy, 10);
    EXPECT_EQ(a.backfillMax, 99);
    EXPECT_EQ(TreatsAmounts::fromJson({{"ladders", "x"}}).ladders, TreatsLadders::builtIn());
}

// A ladder is taken whole or not at all: one bad step discards its good steps too. The other two
// ladders in the same object must come through untouched.
TEST(TreatsConfigTest, ABadLadderFallsBackAloneAndThresholdsCompareUncut) {
    const auto step = [](Json threshold, Json amount) { return Json{{"threshold", threshold}, {"amount", amount}}; };
    const Json good = Json::array({step(1, 4), step(6, 8)});
    const std::vector<TreatsLadderStep> goodSteps = {{1, 4}, {6, 8}};
    struct LadderCase {
        const char* name;
        Json streak;
        std::optional<std::vector<TreatsLadderStep>> expected;  // none: the built-in streak ladder
    };
    // Thresholds must be above zero and strictly rising, and they are compared before the fraction
    // is cut. So 2 then 2.5 passes and ends as two steps with threshold 2, while 3 then 3 is
    // refused. Code that uses a ladder can therefore meet equal thresholds.
    const std::vector<LadderCase> cases = {
        {"equal thresholds", Json::array({step(3, 10), step(3, 20)}), std::nullopt},
        {"threshold 0", Json::array({step(0, 10)}), std::nullopt},
        {"negative amount", Json::array({step(3, -5)}), std::nullopt},
        {"a number as a step", Json::array({step(3, 10), 7}), std::nullopt},
        {"a text threshold", Json::array({step("3", 10)}), std::nullopt},
        {"empty list", Json::array(), std::nullopt},
        {"not a list", Json::object(), std::nullopt},
        {"falling", Json::array({step(5, 1), step(4, 1)}), std::nullopt},
        {"2 then 2.5", Json::array({step(2, 5), step(2.5, 5)}),
         std::vector<TreatsLadderStep>{{2, 5}, {2, 5}}},
        {"real amounts", Json::array({step(3.7, 10.9)}), std::vector<TreatsLadderStep>{{3, 10}}},
    };
    for (const auto& c : cases) {
        const auto ladders = TreatsLadders::fromJson(
            {{"streak", c.streak}, {"words_mastered", good}, {"lessons_finished", good}});
        EXPECT_EQ(ladders.streak, c.expected.value_or(TreatsLadders::builtIn().streak)) << c.name;
        EXPECT_EQ(ladders.wordsMastered, goodSteps) << c.name;
        EXPECT_EQ(ladders.lessonsFinished, goodSteps) << c.name;
    }
}

TEST(TreatsConfigTest, AmountsRoundTripThroughJsonAndLaddersComeByRule) {
    // The zero for reminder_on must survive writing and reading; treating it as unset would bring
    // the built-in value back and break the equality below.
    TreatsAmounts a = TreatsAmounts::fromJson({{"answer", 3}, {"backfill_min", 7}, {"reminder_on", 0}});
    a.ladders.wordsMastered = {{2, 9}, {4, 11}};
    const Json written = a.toJson();
    // Counts the top-level keys, with ladders as one of them, so adding or removing an amount
    // means changing this number.
    EXPECT_EQ(written.size(), 15u);
    EXPECT_EQ(written.at("ladders").at("words_mastered").at(1), (Json{{"threshold", 4}, {"amount", 11}}));
    EXPECT_EQ(TreatsAmounts::fromJson(written), a);
    EXPECT_EQ(TreatsAmounts::fromJson(TreatsAmounts::builtIn().toJson()), TreatsAmounts::builtIn());

    // The order of the pairs is fixed, and the rule names differ from the JSON keys:
    // words_mastered in the JSON is words_mastered_level here.
    const auto byRule = a.ladders.byRule();
    ASSERT_EQ(byRule.size(), 3u);
    EXPECT_EQ(byRule[0].first, "streak_level");
    EXPECT_EQ(byRule[1].first, "words_mastered_level");
    EXPECT_EQ(*byRule[1].second, a.ladders.wordsMastered);
    EXPECT_EQ(byRule[2].first, "lessons_finished_level");
}
