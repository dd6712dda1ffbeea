// The reminder planner's days, kinds and minutes, the usual practice time, and the local
// time of a minute on days whose clocks change.
#include "shared/services/reminders/reminder_planner.h"
#include "shared/services/reminders/smart_reminder_time.h"

#include "shared/extensions/date_time_x.h"
#include "support/time_zone.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Today is 2025-06-10 (a Tuesday), now 10:00, in UTC.
const QDate kPlanToday(2025, 6, 10);

// One row of the planner table. Days are offsets from `kPlanToday`, so -1 is yesterday, and a row
// that leaves `now` at its default plans at 10:00. An empty `keptOffsets` means no kept day at
// all, and the planner then counts from the first plan day.
struct PlanCase {
    const char* name;
    std::vector<int> keptOffsets;  // days relative to today
    int firstPlanOffset = 0;
    int freezes = 0;
    // Minutes after midnight: 1140 / 60 = 19, so the default reminder is at 19:00.
    int minutes = 1140;
    std::vector<ReminderSetting> off;
    QTime now = QTime(10, 0);
    // "+day HH:mm kind sSTREAK dDAYSAWAY", in time order
    QStringList expected;
};

// Turns a reminder into one short line, so that a failed comparison shows whole plans as readable
// text. The leading number is the reminder's calendar day minus today: one on 11 June at 19:00
// with streak 2 reads "+1 19:00 daily s2 d1".
QString compactReminder(const PlannedReminder& r, std::int64_t today) {
    return QStringLiteral("+%1 %2 %3 s%4 d%5")
        .arg(DateTimeX::calendarDayNumber(r.time) - today)
        .arg(r.time.toString(QStringLiteral("HH:mm")), reminderKindName(r.kind))
        .arg(r.streak)
        .arg(r.daysAway);
}

class ReminderPlannerTest : public ::testing::TestWithParam<PlanCase> {
protected:
    // Held for the whole test, because the `QDateTime` values in the body are local times. In
    // another zone their day numbers and printed hours would depend on the machine.
    ScopedTimeZone utc{"UTC"};
};

// Builds the planner's input from the row, plans once and compares the result as text. The rows
// also fix how kinds share a day: a streak of 11 gets a 23:00 last call while one of 6 does not, a
// 20:00 reminder gives way to the alert at the same minute, and a 22:00 one leaves no last call.
TEST_P(ReminderPlannerTest, PlansTheDaysKindsAndMinutes) {
    const PlanCase& c = GetParam();
    const QDateTime now(kPlanToday, c.now);
    const std::int64_t today = DateTimeX::calendarDayNumber(now);
    ReminderPlanInput in;
    // Kept days go in as absolute day numbers, not offsets, so today's number is added to each.
    for (int k : c.keptOffsets) in.keptDays.insert(today + k);
    in.firstPlanDay = today + c.firstPlanOffset;
    in.freezesHeld = c.freezes;
    in.now = now;
    in.reminderMinutes = c.minutes;
    // `withSetting` returns a changed copy, so the result has to be assigned back for several
    // switches to add up.
    for (auto s : c.off) in.settings = in.settings.withSetting(s, false);
    QStringList got;
    for (const auto& r : ReminderPlanner::plan(in)) got << compactReminder(r, today);
    // Lists are compared element by element, so the order of the plan counts as well as its
    // content.
    EXPECT_EQ(got, c.expected) << c.name;
}

// The tail of a plan whose day count starts today: comebacks 2, 3, 5, 7 and 14 days on, the last
// of them the final kind. It fits only rows with the 19:00 default, since the hour is part of the
// text; rows with other hours spell theirs out.
const QStringList kNewUserComebacks = {"+2 19:00 comeback s0 d2", "+3 19:00 comeback s0 d3", "+5 19:00 comeback s0 d5",
                                       "+7 19:00 comeback s0 d7", "+14 19:00 comebackFinal s0 d14"};

// Comebacks are counted from the last kept day, or from the first plan day if none is kept. With
// the last kept day at -1, days 2, 3, 5, 7 and 14 fall on +1, +2, +4, +6 and +13; with the first
// plan day at -3, day 2 has passed and the rest fall on +0, +2, +4 and +11. Two freezes carry the
// streak over +2 and +3, so the comebacks of those days drop out and the series starts at d5. The
// tests are named by index because the row names contain spaces and punctuation, which GoogleTest
// does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderPlannerTest,
    ::testing::Values(
        PlanCase{"new user", {}, 0, 0, 1140, {}, QTime(10, 0),
                 QStringList{"+0 19:00 daily s0 d0", "+1 19:00 daily s0 d1"} + kNewUserComebacks},
        PlanCase{"first plan day 3 back", {}, -3, 0, 1140, {}, QTime(10, 0),
                 {"+0 19:00 comeback s0 d3", "+2 19:00 comeback s0 d5", "+4 19:00 comeback s0 d7",
                  "+11 19:00 comebackFinal s0 d14"}},
        PlanCase{"studied today, no freezes", {0}, 0, 0, 1140, {}, QTime(10, 0),
                 QStringList{"+1 19:00 daily s2 d1", "+1 21:00 streakAlert s2 d1"} + kNewUserComebacks},
        PlanCase{"two freezes, freezeUsed on", {0}, 0, 2, 1140, {}, QTime(10, 0),
                 {"+1 19:00 daily s2 d1", "+1 21:00 streakAlert s2 d1", "+2 19:00 freezeKept s3 d2",
                  "+2 21:00 streakAlert s3 d2", "+3 19:00 freezeKept s4 d3", "+3 21:00 streakAlert s4 d3",
                  "+5 19:00 comeback s0 d5", "+7 19:00 comeback s0 d7", "+14 19:00 comebackFinal s0 d14"}},
        PlanCase{"two freezes, freezeUsed off", {0}, 0, 2, 1140, {ReminderSetting::freezeUsed}, QTime(10, 0),
                 {"+1 19:00 daily s2 d1", "+1 21:00 streakAlert s2 d1", "+2 19:00 daily s3 d2",
                  "+2 21:00 streakAlert s3 d2", "+3 19:00 daily s4 d3", "+3 21:00 streakAlert s4 d3",
                  "+5 19:00 comeback s0 d5", "+7 19:00 comeback s0 d7", "+14 19:00 comebackFinal s0 d14"}},
        PlanCase{"five days up to yesterday", {-5, -4, -3, -2, -1}, 0, 0, 1080, {}, QTime(10, 0),
                 {"+0 18:00 daily s6 d1", "+0 21:00 streakAlert s6 d1", "+1 18:00 comeback s0 d2",
                  "+2 18:00 comeback s0 d3", "+4 18:00 comeback s0 d5", "+6 18:00 comeback s0 d7",
                  "+13 18:00 comebackFinal s0 d14"}},
        PlanCase{"long streak gets a last call", {-9, -8, -7, -6, -5, -4, -3, -2, -1, 0}, 0, 0, 1140, {}, QTime(10, 0),
                 QStringList{"+1 19:00 daily s11 d1", "+1 21:00 streakAlert s11 d1", "+1 23:00 lastCall s11 d1"} +
                     kNewUserComebacks},
        PlanCase{"20:00: the alert takes the practice reminder's place",
                 {-9, -8, -7, -6, -5, -4, -3, -2, -1, 0}, 0, 0, 1200, {}, QTime(10, 0),
                 {"+1 20:00 streakAlert s11 d1", "+1 23:00 lastCall s11 d1", "+2 20:00 comeback s0 d2",
                  "+3 20:00 comeback s0 d3", "+5 20:00 comeback s0 d5", "+7 20:00 comeback s0 d7",
                  "+14 20:00 comebackFinal s0 d14"}},
        PlanCase{"22:00: no last call", {-9, -8, -7, -6, -5, -4, -3, -2, -1, 0}, 0, 0, 1320,
                 {ReminderSetting::comebacks}, QTime(10, 0), {"+1 22:00 streakAlert s11 d1"}},
        PlanCase{"practice off keeps alerts and freeze notes", {-1}, 0, 1, 1260,
                 {ReminderSetting::practice, ReminderSetting::comebacks}, QTime(10, 0),
                 {"+0 21:00 streakAlert s2 d1", "+1 21:00 freezeKept s3 d2", "+1 21:00 streakAlert s3 d2"}},
        PlanCase{"20 days gone", {-20}, 0, 0, 1140, {}, QTime(10, 0), {}},
        PlanCase{"late minutes are capped at 23:30", {}, 0, 0, 1500, {ReminderSetting::comebacks}, QTime(10, 0),
                 {"+0 23:30 daily s0 d0", "+1 23:30 daily s0 d1"}},
        PlanCase{"less than a minute ahead is dropped", {}, 0, 0, 1140, {ReminderSetting::comebacks},
                 QTime(18, 59, 30), {"+1 19:00 daily s0 d1"}},
        PlanCase{"negative freezes count as none", {0}, 0, -3, 1140, {ReminderSetting::comebacks}, QTime(10, 0),
                 {"+1 19:00 daily s2 d1", "+1 21:00 streakAlert s2 d1"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The day number picks from the list of variants that apply, wrapping round at its length. With no
// recent words, no tough ones and streak 0 the list is 0 and 2, so day 1 gives 2 and day 2 gives 0
// again. With everything true and streak 5 it is 0 to 4, so day 9 gives 9 mod 5 = 4. Streak 1 with
// `tough` gives 0, 2, 4: day 2 takes 4 and day 3 wraps to 0. Day -1 must wrap to the last entry,
// 4, where a plain C++ remainder would be negative.
TEST(ReminderPlannerVariantTest, RotatesThroughTheVariantsThatApply) {
    struct Case {
        std::int64_t day, streak;
        bool recent, tough;
        std::int64_t variant;
    } cases[] = {
        {0, 0, false, false, 0}, {1, 0, false, false, 2}, {2, 0, false, false, 0},                      // 0, 2
        {1, 0, true, false, 1},  {2, 0, true, false, 2},  {5, 5, true, true, 0},  {9, 5, true, true, 4},  // 0..4
        {2, 1, false, true, 4},  {3, 1, false, true, 0},  {-1, 0, false, true, 4},                                                 // negative
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderPlanner::dailyVariant(c.day, c.streak, c.recent, c.tough), c.variant) << c.day;
}

// Ties the variants in a plan to the rule tested above. Each reminder is checked against the day
// it fires on, taken from its own time and not from today, so neighbouring days get different
// texts. Freeze notes share the daily rule, while streak alerts just switch between 0 and 1.
TEST(ReminderPlannerVariantTest, StreakAlertsAlternateByDayAndPracticeUsesTheDailyVariant) {
    ScopedTimeZone utc("UTC");
    ReminderPlanInput in;
    in.now = QDateTime(kPlanToday, QTime(10, 0));
    const std::int64_t today = DateTimeX::calendarDayNumber(in.now);
    in.keptDays = {today - 1};
    // Freezes let the plan go on past the first day without practice, which is where `freezeKept`
    // reminders come from.
    in.freezesHeld = 5;
    in.hasRecentWords = true;
    // 660 minutes is 11:00, one hour after `now`, so today's reminders are still ahead.
    in.reminderMinutes = 600 + 60;
    for (const auto& r : ReminderPlanner::plan(in)) {
        const std::int64_t day = DateTimeX::calendarDayNumber(r.time);
        if (r.kind == ReminderKind::streakAlert) EXPECT_EQ(r.variant, day % 2);
        if (r.kind == ReminderKind::daily) EXPECT_EQ(r.variant, ReminderPlanner::dailyVariant(day, r.streak, true, false));
        if (r.kind == ReminderKind::freezeKept)
            EXPECT_EQ(r.variant, ReminderPlanner::dailyVariant(day, r.streak, true, false));
    }
}

// Local minutes are turned into real moments on days when the clocks change. In New York on 9
// March 2025 the clock jumps from 02:00 to 03:00, so 02:30 becomes 03:30 daylight time, 07:30 UTC.
// That is later than minute 180, which is 03:00 and 07:00 UTC. In Santiago on 8 September 2024
// midnight itself is skipped, so minute 0 becomes 01:00, 04:00 UTC.
TEST(ReminderPlannerTimeTest, AMinuteTheClocksSkipMovesOnByTheSkip) {
    struct Case {
        const char* zone;
        QDate date;
        int minute;
        QDateTime expectedUtc;
    } cases[] = {
        {"America/New_York", QDate(2025, 3, 9), 150, QDateTime(QDate(2025, 3, 9), QTime(7, 30), Qt::UTC)},
        {"America/New_York", QDate(2025, 3, 9), 180, QDateTime(QDate(2025, 3, 9), QTime(7, 0), Qt::UTC)},
        {"America/New_York", QDate(2025, 3, 8), 150, QDateTime(QDate(2025, 3, 8), QTime(7, 30), Qt::UTC)},
        // the repeated hour: its first occurrence (still daylight time)
        {"America/New_York", QDate(2025, 11, 2), 90, QDateTime(QDate(2025, 11, 2), QTime(5, 30), Qt::UTC)},
        {"America/Santiago", QDate(2024, 9, 8), 0, QDateTime(QDate(2024, 9, 8), QTime(4, 0), Qt::UTC)},
        {"America/Santiago", QDate(2024, 9, 8), 720, QDateTime(QDate(2024, 9, 8), QTime(15, 0), Qt::UTC)},
    };
    for (const auto& c : cases) {
        // Has to be in force before `timeOn` and until the checks are done, since both the
        // building of the local time and its conversion to UTC use the current zone.
        ScopedTimeZone zone(c.zone);
        // Day numbers count from 1 January 1970, the same count `calendarDayNumber` gives back
        // below.
        const std::int64_t day = QDate(1970, 1, 1).daysTo(c.date);
        const QDateTime t = ReminderPlanner::timeOn(day, c.minute);
        EXPECT_TRUE(t.isValid());
        EXPECT_EQ(t.toUTC(), c.expectedUtc) << c.zone << " " << c.date.toString().toStdString() << " " << c.minute;
        // Moving past the skipped hour must not push the reminder to another calendar day.
        EXPECT_EQ(DateTimeX::calendarDayNumber(t), day);
    }
}

// The end of a day is not always 00:00 of the next one. Santiago's 8 September 2024 begins at
// 01:00 because its first hour is skipped, so a 21:00 alert on the 7th has its day end at 01:00
// local time, 04:00 UTC.
TEST(ReminderPlannerTimeTest, TheDayEndsAtTheNextDaysFirstMoment) {
    ScopedTimeZone zone("America/Santiago");
    const PlannedReminder r{ReminderKind::streakAlert, ReminderPlanner::timeOn(QDate(1970, 1, 1).daysTo(QDate(2024, 9, 7)), 1260)};
    EXPECT_EQ(r.dayEnd().toUTC(), QDateTime(QDate(2024, 9, 8), QTime(4, 0), Qt::UTC));
    EXPECT_EQ(r.dayEnd().time(), QTime(1, 0));
}

// Runs the skipped minute through a whole plan instead of `timeOn` alone.
TEST(ReminderPlannerTimeTest, PlansAcrossTheNewYorkSpringNight) {
    ScopedTimeZone zone("America/New_York");
    ReminderPlanInput in;
    in.now = QDateTime(QDate(2025, 3, 8), QTime(12, 0));
    // With no kept days and a first plan day of today, the daily reminders are for today and
    // tomorrow, as in the "new user" row.
    in.firstPlanDay = DateTimeX::calendarDayNumber(in.now);
    in.reminderMinutes = 150;  // 02:30, skipped on the 9th
    // Without the comebacks only the daily reminders are left, so the size check below is about
    // them alone.
    in.settings = in.settings.withSetting(ReminderSetting::comebacks, false);
    const auto plan = ReminderPlanner::plan(in);
    ASSERT_EQ(plan.size(), 1u);  // today's 02:30 has passed
    EXPECT_EQ(plan[0].time.date(), QDate(2025, 3, 9));
    // 02:30 moved on by the skipped hour.
    EXPECT_EQ(plan[0].time.time(), QTime(3, 30));
}

// Streak, days away and variant get three different numbers, so two swapped fields would show in
// the text. The time is printed as local time without a zone suffix.
TEST(PlannedReminderTest, TextForm) {
    ScopedTimeZone utc("UTC");
    const PlannedReminder r{ReminderKind::freezeKept, QDateTime(kPlanToday, QTime(19, 0)), 3, 2, 4};
    EXPECT_EQ(r.toString(), QStringLiteral("PlannedReminder(freezeKept, 2025-06-10T19:00:00, streak: 3, daysAway: 2, variant: 4)"));
}

// ---- the usual practice time ----

StreakSession lessonAt(QDate date, QTime time, int offsetMinutes = 0) {
    // `date` and `time` are what the learner's own clock shows; the offset is subtracted to get
    // the instant and stored in seconds. 01:30 on 2 June at +120 becomes 23:30 UTC on 1 June with
    // offset 7200.
    return {offsetMinutes * 60LL,
            Instant::fromDateTime(QDateTime(date, time, Qt::UTC)).addMinutes(-offsetMinutes)};
}

// The first lesson of each local day counts, and the lower middle value is taken, so 08:10 and
// 19:40 give 08:10. The result goes down to a quarter of an hour and is kept between 420 (07:00)
// and 1260 (21:00): 18:52 is minute 1132 and gives 1125, 06:40 is 400 and gives 420, 23:05 is 1385
// and gives 1260. No lessons give no value, not a default.
TEST(SmartReminderTimeTest, LowerMedianOfEachDaysFirstLesson) {
    const QDate d(2025, 6, 1);
    std::vector<StreakSession> twenty;
    // The six oldest days start at 07:00 and the fourteen newest at 20:10, minute 1210, which
    // rounds down to 1200.
    for (int i = 0; i < 20; ++i) twenty.push_back(lessonAt(d.addDays(i), i < 6 ? QTime(7, 0) : QTime(20, 10)));
    struct Case {
        const char* name;
        std::vector<StreakSession> sessions;
        std::optional<std::int64_t> minutes;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"one day at 18:52", {lessonAt(d, QTime(18, 52)), lessonAt(d, QTime(20, 0))}, 1125},
        {"08:10 and 19:40", {lessonAt(d, QTime(8, 10)), lessonAt(d.addDays(1), QTime(19, 40))}, 480},
        {"same day 21:30 then 07:20", {lessonAt(d, QTime(21, 30)), lessonAt(d, QTime(7, 20))}, 435},
        {"06:40 is raised", {lessonAt(d, QTime(6, 40)), lessonAt(d.addDays(1), QTime(6, 40))}, 420},
        {"23:05 is lowered", {lessonAt(d, QTime(23, 5))}, 1260},
        {"only the 14 newest days", twenty, 1200},
        {"+02:00 at 23:30 UTC is 01:30 next day", {lessonAt(d.addDays(1), QTime(1, 30), 120), lessonAt(d, QTime(12, 0))}, 420},
    };
    for (const auto& c : cases) EXPECT_EQ(SmartReminderTime::usualMinutes(c.sessions), c.minutes) << c.name;
}

// The offset decides the day as well as the minute. Were it ignored, `late` would be a 23:30
// lesson on 1 June behind the 10:00 one, both days would start at 600, and the first result would
// be 600 instead of 420.
TEST(SmartReminderTimeTest, AnOffsetMovesTheLessonToItsOwnDay) {
    // 23:30 UTC at +02:00 is 01:30 on the next day: a day of its own, at minute 90.
    const StreakSession late{7200, Instant::fromDateTime(QDateTime(QDate(2025, 6, 1), QTime(23, 30), Qt::UTC))};
    const StreakSession sameUtcDay{0, Instant::fromDateTime(QDateTime(QDate(2025, 6, 1), QTime(10, 0), Qt::UTC))};
    const StreakSession nextDay{0, Instant::fromDateTime(QDateTime(QDate(2025, 6, 2), QTime(10, 0), Qt::UTC))};
    // Days: 06-01 (600), 06-02 (min(90, 600) = 90): lower median of {90, 600} is 90 -> 420.
    EXPECT_EQ(SmartReminderTime::usualMinutes({late, sameUtcDay, nextDay}), 420);
    // Without the next day's lesson: {600, 90} still; with three days {90, 600, 1000} the median is 600.
    const StreakSession third{0, Instant::fromDateTime(QDateTime(QDate(2025, 6, 3), QTime(16, 40), Qt::UTC))};
    // 600 is already a multiple of 15 and inside the allowed range, so the median comes back
    // unchanged.
    EXPECT_EQ(SmartReminderTime::usualMinutes({late, sameUtcDay, nextDay, third}), 600);
}

}  // namespace
}  // namespace tavirol::test
