// Whether a recent gap in the streak is covered with freezes, offered for repair or left
// alone, and the local dates exchanged with the backend.
#include "shared/services/streak_freeze_planner.h"

#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using P = StreakFreezePlanner;
using S = StreakStatsCalculationsService;

// Checks the planner's decision for a set of studied and frozen days, then the moment a repair
// closes, then the conversion between day numbers and date texts. Days are whole numbers counted
// from 1 January 1970, and the cases are written relative to today. This fixed instant can fall on
// different local dates in different zones, so today is worked out again after each zone is set.
// The same expectations must then hold in every zone of the shared list.
const Instant kPlannerNow = Instant::fromDateTime(QDateTime(QDate(2024, 9, 8), QTime(15, 0), QTimeZone::utc()));

// Turns distances from today into day numbers: with t = 100, {3, 2, 0} becomes {97, 98, 100}.
DaySet daysBefore(std::int64_t t, std::initializer_list<int> ks) {
    DaySet out;
    for (int k : ks) out.insert(t - k);
    return out;
}

TEST(StreakFreezePlannerTest, PlansUseRepairOrNothing) {
    struct Case {
        const char* name;
        // An initializer_list only refers to its elements, which live as long as `cases`; copying
        // a Case elsewhere would not carry them along.
        std::initializer_list<int> studied;  // days before today
        std::initializer_list<int> frozen;
        std::int64_t held;
        bool repairAllowed;
        // A function rather than a value, because the day numbers and the deadline depend on the
        // zone in force when it is called.
        StreakFreezePlan (*expected)(std::int64_t t);
    };
    const Case cases[] = {
        {"one freeze covers yesterday", {5, 4, 3, 2}, {}, 1, true, [](std::int64_t t) -> StreakFreezePlan {
             return StreakFreezeUse{{t - 1}};
         }},
        {"no freeze: repair until the end of T+1", {5, 4, 3, 2}, {}, 0, true, [](std::int64_t t) -> StreakFreezePlan {
             // The deadline is the start of the third day after the first missed one: t - 1 + 3 =
             // t + 2. The 4 is the length of the run before the gap.
             return StreakFreezeRepair{{t - 1}, 4, S::dateOfDay(t + 2)};
         }},
        {"no freeze and no repair allowed", {5, 4, 3, 2}, {}, 0, false, [](std::int64_t) -> StreakFreezePlan {
             return StreakFreezeNothing{};
         }},
        {"studied today, missed yesterday", {3, 2, 0}, {}, 0, true, [](std::int64_t t) -> StreakFreezePlan {
             // The 2 counts the run before the gap, T-3 and T-2; today's lesson is not part of it.
             return StreakFreezeRepair{{t - 1}, 2, S::dateOfDay(t + 2)};
         }},
        {"a lost run of one day is left alone", {2, 0}, {}, 0, true, [](std::int64_t) -> StreakFreezePlan {
             return StreakFreezeNothing{};
         }},
        {"a frozen day counts as kept", {3}, {2}, 0, true, [](std::int64_t t) -> StreakFreezePlan {
             // Studied T-3 and frozen T-2 form a run of two, enough to be worth a repair.
             return StreakFreezeRepair{{t - 1}, 2, S::dateOfDay(t + 2)};
         }},
        {"last kept day T-9 is beyond the look-back", {10, 9}, {}, 9, true, [](std::int64_t) -> StreakFreezePlan {
             // Nine freezes would cover the eight missed days, so it is the distance alone that
             // rules this gap out.
             return StreakFreezeNothing{};
         }},
        {"last kept day T-8 is within it", {9, 8}, {}, 7, true, [](std::int64_t t) -> StreakFreezePlan {
             // Seven missed days and exactly seven freezes held, so all are used.
             return StreakFreezeUse{{t - 7, t - 6, t - 5, t - 4, t - 3, t - 2, t - 1}};
         }},
        {"a repair whose deadline passed", {9, 8}, {}, 0, true, [](std::int64_t) -> StreakFreezePlan {
             // The first missed day is T-7, so the repair closed at the start of T-4.
             return StreakFreezeNothing{};
         }},
        {"two freezes needed, one held", {4, 3}, {}, 1, true, [](std::int64_t t) -> StreakFreezePlan {
             // One freeze is not spent on half a gap; both days go to repair, and the deadline
             // counts from the earlier one: t - 2 + 3 = t + 1.
             return StreakFreezeRepair{{t - 2, t - 1}, 2, S::dateOfDay(t + 1)};
         }},
        {"the gap before a live run", {6, 5, 2, 1, 0}, {}, 2, true, [](std::int64_t t) -> StreakFreezePlan {
             return StreakFreezeUse{{t - 4, t - 3}};
         }},
        {"no gap at all", {2, 1, 0}, {}, 2, true, [](std::int64_t) -> StreakFreezePlan { return StreakFreezeNothing{}; }},
        {"nothing studied", {}, {}, 2, true, [](std::int64_t) -> StreakFreezePlan { return StreakFreezeNothing{}; }},
    };
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        // Must follow the zone change, since the local date of the same instant depends on it.
        const std::int64_t t = S::today(kPlannerNow);
        for (const auto& c : cases) {
            EXPECT_EQ(P::plan(c.repairAllowed, daysBefore(t, c.frozen), c.held, kPlannerNow, daysBefore(t, c.studied)), c.expected(t))
                << c.name << " under " << tz;
        }
    }
}

TEST(StreakFreezePlannerTest, TheRepairClosesAtLocalMidnightThreeDaysAfterTheFirstGapDay) {
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        // Gap on 7 September: open until the first moment of 10 September, local.
        const QDate gapDay(2024, 9, 7);
        const std::int64_t g = QDate(1970, 1, 1).daysTo(gapDay);
        // Two days, because a lost run of one day gets no repair offer at all.
        const DaySet studied{g - 2, g - 1};
        const auto at = [](QDate d, QTime time) { return Instant::fromDateTime(QDateTime(d, time, Qt::LocalTime)); };
        // By now 8 September is missed as well, but the deadline still counts from the first gap
        // day, the 7th.
        const auto lastMinute = P::plan(true, {}, 0, at(QDate(2024, 9, 9), QTime(23, 59)), studied);
        ASSERT_TRUE(std::holds_alternative<StreakFreezeRepair>(lastMinute)) << tz;
        EXPECT_EQ(std::get<StreakFreezeRepair>(lastMinute).deadline, QDate(2024, 9, 10).startOfDay(Qt::LocalTime)) << tz;
        EXPECT_TRUE(std::holds_alternative<StreakFreezeNothing>(P::plan(true, {}, 0, at(QDate(2024, 9, 10), QTime(0, 30)), studied))) << tz;
    }
    // Where 8 September starts at 01:00, a deadline on that day is 01:00 and valid.
    ScopedTimeZone santiago("America/Santiago");
    // Three days after 5 September is the 8th, the day that has no midnight in Santiago.
    const std::int64_t sep5 = QDate(1970, 1, 1).daysTo(QDate(2024, 9, 5));
    const auto plan = P::plan(true, {}, 0, Instant::fromDateTime(QDateTime(QDate(2024, 9, 6), QTime(12, 0), Qt::LocalTime)),
                              {sep5 - 2, sep5 - 1});
    ASSERT_TRUE(std::holds_alternative<StreakFreezeRepair>(plan));
    const QDateTime deadline = std::get<StreakFreezeRepair>(plan).deadline;
    EXPECT_TRUE(deadline.isValid());
    EXPECT_EQ(deadline.time(), QTime(1, 0));
}

TEST(StreakFreezePlannerTest, LocalDatesReadOnlyRealDates) {
    struct Case {
        const char* text;
        std::optional<QDate> date;
    };
    const Case cases[] = {
        {"2024-02-29", QDate(2024, 2, 29)}, {"2024-02-30", std::nullopt}, {"2023-02-29", std::nullopt},
        {"2024-13-01", std::nullopt},       {"2024-02", std::nullopt},     {"2024-02-01-01", std::nullopt},
        {"2024-xx-01", std::nullopt},       {"", std::nullopt},            {"1970-01-01", QDate(1970, 1, 1)},
        {"2024-1-5", QDate(2024, 1, 5)},
    };
    for (const auto& c : cases) {
        const auto day = P::dayOf(QString::fromUtf8(c.text));
        if (c.date) {
            // 1 January 1970 is day 0, a real result, so a date is told from a failure by the
            // optional and not by its number being zero.
            EXPECT_EQ(day, QDate(1970, 1, 1).daysTo(*c.date)) << c.text;
        } else {
            EXPECT_EQ(day, std::nullopt) << c.text;
        }
    }
    for (const char* tz : kAwkwardTimeZones) {
        ScopedTimeZone zone(tz);
        // The year 999 tests a negative day number and a year that needs its leading zero back.
        for (const char* text : {"2024-09-08", "1970-01-01", "2024-02-29", "0999-12-31"}) {
            EXPECT_EQ(P::localDateOf(*P::dayOf(QString::fromUtf8(text))), QString::fromUtf8(text)) << tz;
        }
    }
}

}  // namespace
}  // namespace tavirol::test
