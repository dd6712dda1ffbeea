// Studied days, the live streak and the longest earlier streak, under time zones whose
// days are awkward: a midnight change of clocks, 45-minute offsets.
#include "shared/services/streak_stats_calculations_service.h"

#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using S = StreakStatsCalculationsService;

constexpr std::int64_t kHour = 3600;

// An instant given as a UTC wall-clock reading.
Instant utc(int y, int m, int d, int h, int min = 0) {
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc()));
}
std::int64_t dayNumber(int y, int m, int d) { return QDate(1970, 1, 1).daysTo(QDate(y, m, d)); }

// A moment whose device clock differs between the zones (Chatham is already on 9 September).
const Instant kNow = utc(2024, 9, 8, 15);

TEST(StreakStatsCalculationsServiceTest, StudiedDaysFillOnlyGapsMadeByAChangeOfClock) {
    const std::int64_t d100 = dayNumber(2024, 4, 9);  // the table's "day 100"
    struct Case {
        const char* name;
        std::vector<StreakSession> sessions;
        DaySet expected;
    };
    const Instant day100 = Instant::fromMillis(d100 * 86'400'000);
    auto at = [&](int dayOffset, int hour, int minute = 0) {
        return day100.addSeconds(dayOffset * 24 * kHour + hour * kHour + minute * 60);
    };
    const Case cases[] = {
        {"same clock, two days apart", {{kHour, at(0, 9)}, {kHour, at(2, 9)}}, {d100, d100 + 2}},
        // 22:00 at +1 h, then 09:00 at +10 h two days on: counted at +10 h the first lesson
        // falls on day 101, one day before the second, so 101 is filled.
        {"travel east fills the skipped day", {{kHour, at(0, 21)}, {10 * kHour, at(1, 23)}}, {d100, d100 + 1, d100 + 2}},
        {"offsets 2 h 59 min apart never fill", {{0, at(0, 22)}, {2 * kHour + 59 * 60, at(1, 23, 30)}}, {d100, d100 + 2}},
        {"offsets 3 h apart fill", {{0, at(0, 22)}, {3 * kHour, at(1, 23, 30)}}, {d100, d100 + 1, d100 + 2}},
        {"a real break while travelling stays", {{0, at(0, 12)}, {10 * kHour, at(5, 12)}}, {d100, d100 + 5}},
        {"travel west over the date line fills nothing backwards",
         {{12 * kHour, at(0, 10)}, {-10 * kHour, at(0, 20)}}, {d100}},
        {"order of the list does not matter", {{10 * kHour, at(1, 23)}, {kHour, at(0, 21)}}, {d100, d100 + 1, d100 + 2}},
        {"no lessons", {}, {}},
    };
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        for (const auto& c : cases) {
            // Now is far later at the lessons' own clocks, so the present entry adds nothing.
            const auto now = Instant::fromDateTime(QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::LocalTime));
            EXPECT_EQ(S::studiedDays(c.sessions, now), c.expected) << c.name << " under " << tz;
        }
    }
}

TEST(StreakStatsCalculationsServiceTest, ThePresentMomentJoinsTheGapCheckButAddsNoDay) {
    // 23:00 at -5 h on day 100, and now it is 00:45 of day 102 in Kathmandu (+5:45): the
    // change of clock alone skipped day 101.
    ScopedTimeZone zone("Asia/Kathmandu");
    const Instant lesson = utc(2024, 4, 11, 4);  // 23:00 of 10 April at -5 h
    const Instant now = utc(2024, 4, 11, 19);    // 00:45 of 12 April in Kathmandu
    const std::vector<StreakSession> sessions{{-5 * kHour, lesson}};
    EXPECT_EQ(S::studiedDays(sessions, now), (DaySet{dayNumber(2024, 4, 10), dayNumber(2024, 4, 11)}));
}

TEST(StreakStatsCalculationsServiceTest, ALessonCountsAtItsOwnClockOrTheDevicesClockThen) {
    FlashcardsSession withOffset;
    withOffset.sessionStartedAt = utc(2024, 6, 10, 2);  // 23:30 of 9 June at -2:30
    withOffset.timeZoneOffsetMinutes = -150;
    withOffset.wordStats.push_back({});
    FlashcardsSession withoutOffset = withOffset;
    withoutOffset.timeZoneOffsetMinutes.reset();
    FlashcardsSession unanswered = withOffset;
    unanswered.wordStats.clear();

    struct Case {
        const char* tz;
        std::int64_t expectedWithoutOffset;  // the device's clock at the start
    };
    for (const Case& c : {Case{"America/Santiago", dayNumber(2024, 6, 9)}, Case{"Pacific/Chatham", dayNumber(2024, 6, 10)},
                          Case{"Asia/Kathmandu", dayNumber(2024, 6, 10)}}) {
        ScopedTimeZone zone(c.tz);
        const auto entries = S::streakSessionsOf({withOffset, unanswered, withoutOffset});
        ASSERT_EQ(entries.size(), 2u) << "a lesson without answers adds no day";
        EXPECT_EQ(S::dayOf(entries[0].start, entries[0].offsetSeconds), dayNumber(2024, 6, 9)) << c.tz;
        EXPECT_EQ(entries[1].offsetSeconds, withOffset.sessionStartedAt.toLocal().offsetFromUtc()) << c.tz;
        EXPECT_EQ(S::dayOf(entries[1].start, entries[1].offsetSeconds), c.expectedWithoutOffset) << c.tz;
    }
}

TEST(StreakStatsCalculationsServiceTest, CurrentStreakCountsTodayAsADayOfALiveStreak) {
    struct Case {
        std::vector<int> daysBeforeToday;
        std::int64_t length;
    };
    const Case cases[] = {
        {{0}, 1}, {{1}, 2}, {{0, 1, 2}, 3}, {{2}, 0}, {{}, 0}, {{0, 1, 2, 3}, 4}, {{1, 2, 3}, 4}, {{0, 2, 3}, 1},
    };
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        const std::int64_t t = S::today(kNow);
        for (const auto& c : cases) {
            DaySet days;
            for (int k : c.daysBeforeToday) days.insert(t - k);
            const CurrentStreak streak = S::calculateCurrentStreak(days, kNow);
            EXPECT_EQ(streak.length, c.length) << tz << " with " << c.daysBeforeToday.size() << " days";
            if (c.length == 0) {
                EXPECT_FALSE(streak.referenceDay.has_value());
            } else {
                ASSERT_TRUE(streak.referenceDay.has_value());
                EXPECT_TRUE(streak.referenceDay->isValid()) << tz;
                EXPECT_EQ(streak.referenceDay->date(), kNow.toLocal().date()) << tz;
            }
        }
    }
}

TEST(StreakStatsCalculationsServiceTest, OnADayStartingAtOneOClockTheReferenceDayIsItsFirstMoment) {
    ScopedTimeZone zone("America/Santiago");  // 8 September 2024: 00:00 jumps to 01:00
    const CurrentStreak streak = S::calculateCurrentStreak({S::today(kNow)}, kNow);
    ASSERT_TRUE(streak.referenceDay && streak.referenceDay->isValid());
    EXPECT_EQ(streak.referenceDay->time(), QTime(1, 0));
    const QDateTime date = S::dateOfDay(dayNumber(2024, 9, 8));
    ASSERT_TRUE(date.isValid());
    EXPECT_EQ(date, *streak.referenceDay);
    // The next day starts at midnight again, and day numbers step by calendar date.
    EXPECT_EQ(S::dateOfDay(dayNumber(2024, 9, 9)).time(), QTime(0, 0));
    EXPECT_EQ(S::today(Instant::fromDateTime(date)), dayNumber(2024, 9, 8));
}

TEST(StreakStatsCalculationsServiceTest, LongestStreakPrefersTheLaterRunOfEqualLength) {
    struct Case {
        DaySet days;
        std::int64_t length;
        std::int64_t last;
        std::int64_t first;
    };
    const Case cases[] = {
        {{1, 2, 3, 7, 8, 9}, 3, 9, 7},
        {{5}, 1, 5, 5},
        {{1, 2, 3, 4, 7, 8, 9}, 4, 4, 1},
        {{10, 12, 14}, 1, 14, 14},
    };
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        for (const auto& c : cases) {
            const LongestStreak longest = S::calculateLongestStreak(c.days);
            EXPECT_EQ(longest.length, c.length) << tz;
            EXPECT_EQ(longest.lastDay, S::dateOfDay(c.last)) << tz;
            EXPECT_EQ(longest.firstDay, S::dateOfDay(c.first)) << tz;
            EXPECT_EQ(longest.lastDay->date(), QDate(1970, 1, 1).addDays(c.last)) << tz;
        }
        EXPECT_EQ(S::calculateLongestStreak({}), LongestStreak{}) << tz;
    }
}

TEST(StreakStatsCalculationsServiceTest, ExcludeCurrentStreakKeepsTheDaysBeforeIt) {
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        const std::int64_t t = S::today(kNow);
        EXPECT_EQ(S::excludeCurrentStreak({t - 5, t - 4, t - 1, t}, kNow), (DaySet{t - 5, t - 4})) << tz;
        EXPECT_EQ(S::excludeCurrentStreak({t - 5, t - 4, t - 1}, kNow), (DaySet{t - 5, t - 4})) << tz;
        // No live streak: every day up to today stays.
        EXPECT_EQ(S::excludeCurrentStreak({t - 9, t - 3, t + 1}, kNow), (DaySet{t - 9, t - 3})) << tz;
        // The longest earlier streak of {T-5, T-4, T-1, T}.
        EXPECT_EQ(S::calculateLongestStreak(S::excludeCurrentStreak({t - 5, t - 4, t - 1, t}, kNow)).length, 2) << tz;
    }
}

}  // namespace
}  // namespace tavirol::test
