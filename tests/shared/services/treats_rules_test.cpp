/*
 * Checks the treats arithmetic by itself, with no database or network: plain numbers go in, and
 * the returned awards, keys, dates and gifts are compared with fixed values. The award tests walk
 * tables of named cases and print the name when one fails. Amounts come from a default-built
 * TreatsAmounts and the built-in ladders, so a change to those defaults changes the figures
 * expected here.
 */
#include "shared/services/treats_past_progress/treats_past_progress.h"
#include "shared/services/treats_rules/treats_rules.h"
#include "shared/services/treats_service/treats_gift.h"

#include <gtest/gtest.h>

using namespace tavirol;

namespace {

struct Award {
    const char* rule;
    std::int64_t amount;
    bool operator==(const Award&) const = default;
};

// Any rule besides the two a session can earn becomes "other", so an unexpected award makes the
// comparison fail instead of being dropped.
std::vector<Award> awardsOf(const std::vector<TreatAward>& list) {
    std::vector<Award> out;
    for (const auto& a : list) out.push_back({a.rule == "session" ? "session" : a.rule == "daily_study" ? "daily_study" : "other", a.amount});
    return out;
}

}  // namespace

// The daily cap is 150 and limits the session award only: with 140 earned, 31 shrinks to 150 - 140
// = 10, while the bonus of 10 is still paid in full. At or over the cap the session award stays in
// the list with 0, never a negative amount. Without answers the list is empty, even for a
// completed lesson.
TEST(TreatsRulesTest, SessionAwardsFollowTheCapAndTheDailyBonus) {
    TreatsAmounts noMinimum;
    // With the minimum at 0 a single answer must already earn the bonus, whereas the default
    // minimum refuses it for 4 answers.
    noMinimum.dailyStudyMinAnswers = 0;
    struct Case {
        const char* name;
        TreatsAmounts amounts;
        std::int64_t answers;
        bool completed;
        bool bonusRecorded;
        std::int64_t correct;
        std::int64_t earnedToday;
        std::vector<Award> expected;
    };
    const std::vector<Case> cases = {
        {"12 answers, 9 correct, completed", {}, 12, true, false, 9, 0, {{"session", 31}, {"daily_study", 10}}},
        {"140 earned today", {}, 12, true, false, 9, 140, {{"session", 10}, {"daily_study", 10}}},
        {"150 earned today", {}, 12, true, false, 9, 150, {{"session", 0}, {"daily_study", 10}}},
        {"over the cap", {}, 12, true, false, 9, 170, {{"session", 0}, {"daily_study", 10}}},
        {"bonus already recorded", {}, 12, true, true, 9, 31, {{"session", 31}}},
        {"below the minimum", {}, 4, false, false, 0, 0, {{"session", 4}}},
        {"a minimum below 1 counts 1", noMinimum, 1, false, false, 0, 0, {{"session", 1}, {"daily_study", 10}}},
        {"no answer, completed", {}, 0, true, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(awardsOf(TreatsRules::session(c.amounts, c.answers, c.completed, c.bonusRecorded, c.correct,
                                                c.earnedToday)),
                  c.expected)
            << c.name;
    }
}

TEST(TreatsRulesTest, WelcomeAndPastProgressAwards) {
    const TreatsAmounts defaults;
    EXPECT_EQ(TreatsRules::welcome(TreatEventType::onboardingCompleted, defaults).at(0).amount, 25);
    EXPECT_EQ(TreatsRules::welcome(TreatEventType::reminderEnabled, defaults).at(0).rule, "reminder_on");
    // Caught by hand because the argument name and the message are checked too. ADD_FAILURE covers
    // the path where nothing is thrown.
    try {
        TreatsRules::welcome(TreatEventType::pastProgress, defaults);
        ADD_FAILURE() << "no error";
    } catch (const TreatsArgumentError& e) {
        EXPECT_EQ(e.name(), "type");
        EXPECT_EQ(e.message(), "is not a welcome event");
    }

    // With the bounds crossed the minimum wins: a large total gives 100, not 20. Keep this in mind
    // before using std::clamp, whose behaviour is undefined when the low bound exceeds the high
    // one.
    TreatsAmounts inverted;
    inverted.backfillMin = 100;
    inverted.backfillMax = 20;
    struct Case {
        const char* name;
        TreatsAmounts amounts;
        std::int64_t lessons, streak, mastered, expected;
    };
    // The third case lies between the bounds, so it shows the plain sum: a streak of 14 is worth
    // 500 on the ladder, and the 100 mastered words add the other 200.
    const std::vector<Case> cases = {
        {"total 3 lifts to the minimum", defaults, 3, 0, 0, 50},
        {"1000 mastered stops at the maximum", defaults, 3, 0, 1000, 1500},
        {"streak of 14 and 100 mastered", defaults, 0, 14, 100, 700},
        {"maximum below the minimum", inverted, 500, 30, 1000, 100},
    };
    for (const auto& c : cases) {
        const auto awards = TreatsRules::pastProgress(c.amounts, c.lessons, c.streak, c.mastered);
        ASSERT_EQ(awards.size(), 1u) << c.name;
        EXPECT_EQ(awards[0].rule, "backfill") << c.name;
        EXPECT_EQ(awards[0].amount, c.expected) << c.name;
    }
    // The ladder total adds up the steps reached so far; it is not the amount of the last step
    // alone.
    EXPECT_EQ(TreatsRules::streakLadderTotal(14, TreatsLadders::builtIn().streak), 500);
}

// Progress values are given as streak days, mastered words, finished lessons. A streak of 8 passes
// the steps 3 and 7, and both keys are returned, not just the highest.
TEST(TreatsRulesTest, LevelKeysComeInLadderOrder) {
    const auto keys = TreatsRules::reachedLevelKeys({8, 0, 5}, TreatsLadders::builtIn());
    EXPECT_EQ(keys, (std::vector<QString>{"streak_level:3", "streak_level:7", "lessons_finished_level:5"}));
    EXPECT_TRUE(TreatsRules::reachedLevelKeys({0, 9, 4}, TreatsLadders::builtIn()).empty());
    EXPECT_TRUE(TreatRule::isLevel("words_mastered_level"));
    EXPECT_FALSE(TreatRule::isLevel("session"));
}

TEST(TreatsRulesTest, LocalDateIsTheCalendarDateOfTheZone) {
    // 00:30 local time on 9 March 2024 in three zones, far apart from universal time.
    const struct {
        const char* zone;
        int offsetSeconds;
    } zones[] = {{"Pacific/Kiritimati", 14 * 3600}, {"UTC", 0}, {"Pacific/Pago_Pago", -11 * 3600}};
    // In the first zone 00:30 on 9 March is 10:30 on 8 March in universal time, so taking the date
    // before converting to the zone would give the wrong day.
    for (const auto& z : zones) {
        const QTimeZone zone(z.zone);
        ASSERT_TRUE(zone.isValid()) << z.zone;
        const QDateTime local(QDate(2024, 3, 9), QTime(0, 30), zone);
        EXPECT_EQ(TreatsRules::localDateIn(Instant::fromDateTime(local), zone), "2024-03-09") << z.zone;
    }
    // The year is padded to four digits, which keeps date texts in calendar order when they are
    // compared as strings.
    const QDateTime early(QDate(987, 1, 2), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(TreatsRules::localDateIn(Instant::fromDateTime(early), QTimeZone::utc()), "0987-01-02");
}

TEST(TreatsRulesTest, ProgressDataRoundTripsAndMasteredWordsCount) {
    const PastProgress past{12, 3, 40};
    EXPECT_EQ(PastProgress::fromData(past.toData()), past);
    // Fractions are cut (2.7 becomes 2), and null or missing fields count as 0. A number written
    // as text is an error, as the next check shows.
    EXPECT_EQ(PastProgress::fromData({{"mastered_words", 2.7}, {"completed_sessions", nullptr}}), (PastProgress{2, 0, 0}));
    EXPECT_THROW(PastProgress::fromData({{"mastered_words", "2"}}), std::exception);
    EXPECT_EQ(TreatsProgress({7, 1, 2}).toData(),
              (Json{{"current_streak_days", 7}, {"mastered_words", 1}, {"finished_lessons", 2}}));
    // learned; ready for the confidence check; too few answers; a "don't remember" among the last six; too light
    EXPECT_EQ(countMasteredWords({"19", "111111", "11", "111101", "333333", ""}), 2);
}

TEST(TreatsRulesTest, GiftsPutPastProgressFirstAndNameTheirKind) {
    const auto event = [](TreatEventType type, std::int64_t amount, QString data = QStringLiteral("{}")) {
        TreatEvent e;
        e.type = type;
        e.amount = amount;
        e.dataJson = std::move(data);
        return e;
    };
    // The events arrive in reverse of the expected order. Onboarding with amount 0 stays among the
    // types but adds no part, which leaves two parts and 60 + 20 = 80.
    const auto gift = TreatsGift::fromEvents({event(TreatEventType::reminderEnabled, 20),
                                              event(TreatEventType::onboardingCompleted, 0),
                                              event(TreatEventType::pastProgress, 60, R"({"mastered_words": 4})")});
    EXPECT_EQ(gift.eventTypes, (std::vector<TreatEventType>{TreatEventType::pastProgress,
                                                            TreatEventType::onboardingCompleted,
                                                            TreatEventType::reminderEnabled}));
    EXPECT_EQ(gift.parts.size(), 2u);
    EXPECT_EQ(gift.total(), 80);
    EXPECT_EQ(gift.kind(), TreatsGiftKind::pastProgress);
    EXPECT_EQ(gift.pastProgress->masteredWords, 4);
    // Without past progress the onboarding event makes the gift a welcome, and an account creation
    // alone makes it a bonus.
    EXPECT_EQ(TreatsGift::fromEvents({event(TreatEventType::onboardingCompleted, 25)}).kind(), TreatsGiftKind::welcome);
    EXPECT_EQ(TreatsGift::fromEvents({event(TreatEventType::accountCreated, 20)}).kind(), TreatsGiftKind::bonus);
}
