// The streak calendar's computations: milestones, month grids with their day kinds and
// bands, the first month, the activity grid with its totals, and the words per day.
#include "features/streak_calendar/bold_filled_text.h"
#include "features/streak_calendar/streak_calendar_model.h"

#include "support/qt_printers.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using M = StreakCalendarModel;

std::int64_t day(int y, int m, int d) { return M::dayNumberOf(QDate(y, m, d)); }
// Noon local time of a date: today for the computations.
Instant noonOf(int y, int m, int d) { return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime)); }

// The result refers into the caller's vector, so that vector must stay alive and unchanged while
// it is used. With no match there is nothing to refer to, hence the throw, which ends the test as
// failed.
const StreakCalendarCell& cellOf(const std::vector<StreakCalendarCell>& cells, QDate date) {
    for (const auto& c : cells)
        if (c.date == date) return c;
    throw std::runtime_error("no cell for the date");
}

TEST(StreakCalendarModelTest, MilestonesAfterAStreak) {
    struct Case {
        std::int64_t streak;
        int count;
        std::vector<std::int64_t> expected;
    };
    // Milestones lie strictly above the streak: 7 gives 14, not 7 again. Past 365 they are
    // multiples of 365, so 800 gives 1095 (3 x 365) and 1460 (4 x 365); 1094 is just below such a
    // step and 1095 is on it.
    const Case cases[] = {
        {0, 4, {3, 7, 14, 30}},        {7, 1, {14}},    {100, 4, {180, 365, 730, 1095}},
        {365, 4, {730, 1095, 1460, 1825}}, {800, 2, {1095, 1460}}, {2, 3, {3, 7, 14}}, {1094, 1, {1095}},
        {1095, 1, {1460}},
    };
    for (const auto& c : cases) EXPECT_EQ(M::milestonesAfter(c.streak, c.count), c.expected) << c.streak;
}

TEST(StreakCalendarModelTest, MonthGridsRunMondayToSundayOverWholeWeeks) {
    struct Case {
        QDate month;
        size_t cells;
        QDate first;
        QDate last;
    };
    // The month may be given by any of its days, as the 14th and the 31st show. The cell count is
    // the days of the month plus those that fill the outer weeks: August 2027 takes 6 before and 5
    // after, 6 + 31 + 5 = 42, and December 2026 takes 1 + 31 + 3 = 35.
    const Case cases[] = {
        {QDate(2027, 2, 14), 28, QDate(2027, 2, 1), QDate(2027, 2, 28)},   // Monday 1st, Sunday 28th
        {QDate(2027, 8, 1), 42, QDate(2027, 7, 26), QDate(2027, 9, 5)},    // 31 days from a Sunday
        {QDate(2026, 12, 31), 35, QDate(2026, 11, 30), QDate(2027, 1, 3)},
    };
    for (const auto& c : cases) {
        const auto cells = M::monthCells(c.month, {}, {}, noonOf(2027, 9, 1));
        ASSERT_EQ(cells.size(), c.cells) << c.month.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cells.front().date, c.first);
        EXPECT_EQ(cells.back().date, c.last);
        EXPECT_EQ(cells.front().date.dayOfWeek(), 1);
        EXPECT_FALSE(cells.front().inMonth && c.first.day() != 1);
    }
}

TEST(StreakCalendarModelTest, DayKindsAndStreakBands) {
    // September 2027: the 1st is a Wednesday; today is Thursday the 16th.
    const Instant now = noonOf(2027, 9, 16);
    const DaySet studied{day(2027, 9, 5), day(2027, 9, 6), day(2027, 9, 8), day(2027, 9, 9), day(2027, 9, 15),
                         day(2027, 9, 20)};
    const DaySet frozen{day(2027, 9, 7), day(2027, 9, 8), day(2027, 9, 12)};
    // The frozen days come before the studied ones; both are a DaySet, so swapping them would
    // still compile.
    const auto cells = M::monthCells(QDate(2027, 9, 1), frozen, studied, now);
    struct Case {
        int d;
        StreakDayKind kind;
        bool before;
        bool after;
    };
    // A link needs a kept day or today beside it in the same Monday to Sunday row. The 9th links
    // back to the 8th but not on to the missed 10th, and today links back to the 15th although it
    // is not studied itself.
    const Case cases[] = {
        {4, StreakDayKind::blank, false, false},    // before the first kept day
        {5, StreakDayKind::studied, false, false},  // a Sunday: no link across the row end
        {6, StreakDayKind::studied, false, true},   // a Monday: no link back to Sunday
        {7, StreakDayKind::frozen, true, true},
        {8, StreakDayKind::studied, true, true},    // studied and frozen shows studied
        {9, StreakDayKind::studied, true, false},
        {10, StreakDayKind::missed, false, false},
        {12, StreakDayKind::frozen, false, false},  // Sunday, nothing around it
        {15, StreakDayKind::studied, false, true},  // yesterday links to today
        {16, StreakDayKind::today, true, false},
        {20, StreakDayKind::blank, false, false},   // after today, even when studied
    };
    for (const auto& c : cases) {
        const auto& cell = cellOf(cells, QDate(2027, 9, c.d));
        EXPECT_EQ(toString(cell.kind), toString(c.kind)) << c.d;
        EXPECT_EQ(cell.linksBefore, c.before) << c.d;
        EXPECT_EQ(cell.linksAfter, c.after) << c.d;
        EXPECT_EQ(cell.isToday, c.d == 16) << c.d;
        EXPECT_TRUE(cell.inMonth);
    }
    EXPECT_FALSE(cellOf(cells, QDate(2027, 8, 30)).inMonth);
    EXPECT_EQ(cellOf(cells, QDate(2027, 8, 30)).kind, StreakDayKind::blank);

    // Without any kept day: the past is blank and today is today.
    for (const auto& cell : M::monthCells(QDate(2027, 9, 1), {}, {}, now)) {
        EXPECT_EQ(cell.kind, cell.isToday ? StreakDayKind::today : StreakDayKind::blank) << cell.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(StreakCalendarModelTest, FirstMonthIsThatOfTheFirstKeptDayNeverAfterTheCurrentOne) {
    const Instant now = noonOf(2027, 9, 16);
    EXPECT_EQ(M::firstMonth({}, now, {}), QDate(2027, 9, 1));
    EXPECT_EQ(M::firstMonth({day(2027, 3, 20)}, now, {day(2027, 5, 2)}), QDate(2027, 3, 1));
    EXPECT_EQ(M::firstMonth({}, now, {day(2026, 3, 31), day(2027, 9, 1)}), QDate(2026, 3, 1));
    EXPECT_EQ(M::firstMonth({}, now, {day(2027, 11, 2)}), QDate(2027, 9, 1)) << "a later day keeps the current month";
}

TEST(StreakCalendarModelTest, ActivityGridCoversTwentySixWeeksUpToToday) {
    const Instant now = noonOf(2027, 9, 16);  // a Thursday
    const std::int64_t today = day(2027, 9, 16);
    // This week's Monday is today - 3, and 25 more weeks back are 175 days. That makes 178, the
    // same as 4 + 174, so the window holds 26 weeks with the current one.
    const std::int64_t start = today - 4 - 174;
    EXPECT_EQ(M::recentStart(now), start);
    EXPECT_EQ(QDate(1970, 1, 1).addDays(start).dayOfWeek(), 1);

    const DaySet studied{start - 1, start, today - 3, today - 2, today - 1, today};
    const DaySet frozen{start + 1, today - 1};
    // The counts sit at the level limits: 9 gives level 1, 10 and 24 give level 2, and 25 gives
    // level 3. The 99 words belong to the day before the window and must not show up.
    const WordsByDay words{{start - 1, 99}, {start, 9}, {today - 3, 10}, {today - 2, 24}, {today - 1, 25}};
    const auto cells = M::recentCells(frozen, studied, words, now);
    ASSERT_EQ(cells.size(), 182u);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Cell i stands for day start + i. Today is index 178, so the last three of the 182 cells,
        // Friday to Sunday, are empty.
        EXPECT_EQ(cells[i].has_value(), start + static_cast<std::int64_t>(i) <= today) << i;
    }
    struct Case {
        std::int64_t n;
        int level;
        bool frozen;
    };
    // The frozen mark shows only without study: start + 1 is frozen alone and has level 0, while
    // today - 1 is in both sets and counts as studied.
    const Case cases[] = {
        {start, 1, false},      {start + 1, 0, true},      {start + 2, 0, false}, {today - 3, 2, false},
        {today - 2, 2, false},  {today - 1, 3, false},     {today, 1, false},  // studied without an entry: level 1
    };
    for (const auto& c : cases) {
        const auto& cell = cells[static_cast<size_t>(c.n - start)];
        ASSERT_TRUE(cell) << c.n - start;
        EXPECT_EQ(cell->level, c.level) << c.n - start;
        EXPECT_EQ(cell->frozen, c.frozen) << c.n - start;
        EXPECT_EQ(M::dayNumberOf(cell->date), c.n);
    }
    // The day before the window and the days after today are not counted.
    EXPECT_EQ(M::recentTotals(studied, words, now), (std::pair<std::int64_t, std::int64_t>{5, 9 + 10 + 24 + 25}));
    EXPECT_EQ(M::recentTotals(DaySet{today + 1}, WordsByDay{{today + 1, 5}}, now),
              (std::pair<std::int64_t, std::int64_t>{0, 0}));
}

FlashcardsSession lesson(QDateTime start, std::optional<std::int64_t> offsetMinutes, std::vector<std::int64_t> terms) {
    FlashcardsSession s;
    s.sessionStartedAt = Instant::fromDateTime(start);
    s.timeZoneOffsetMinutes = offsetMinutes;
    for (auto t : terms) {
        WordFlashcardsSessionStats e;
        e.wordIsarId = t;
        s.wordStats.push_back(e);
    }
    return s;
}

TEST(StreakCalendarModelTest, WordsByDayCountsDistinctTermsOnTheLessonsOwnDay) {
    ScopedTimeZone zone("Asia/Tokyo");
    // 23:30 in New York (UTC-4 in September): already the next morning in Tokyo.
    const QDateTime lateEvening(QDate(2027, 9, 14), QTime(23, 30), QTimeZone(-4 * 3600));
    const QDateTime morning(QDate(2027, 9, 15), QTime(9, 0), Qt::LocalTime);
    // 23:30 at UTC-4 is 03:30 UTC, or 12:30 on the 15th in Tokyo, so only the offset of -240 keeps
    // the first lesson on the 14th, with terms 1, 2 and 3. The 15th gets 3, 4 and 5; term 3 counts
    // on both days because terms are distinct per day only.
    std::vector<FlashcardsSession> sessions{
        lesson(lateEvening, -240, {1, 2, 2, 3}),
        lesson(morning, std::nullopt, {3, 4}),
        lesson(morning.addSecs(3600), std::nullopt, {4, 5}),  // term 4 again the same day: once
        lesson(morning.addDays(1), std::nullopt, {}),         // no answers: no day
    };
    WordFlashcardsSessionStats withoutTerm;
    // An entry without a term id adds no word, so the 15th stays at 3.
    sessions[1].wordStats.push_back(withoutTerm);
    EXPECT_EQ(M::wordsByDay(sessions), (WordsByDay{{day(2027, 9, 14), 3}, {day(2027, 9, 15), 3}}));
}

TEST(StreakCalendarModelTest, BoldFilledPartsFillEveryPlaceholder) {
    using P = BoldFilledPart;
    struct Case {
        const char* templ;
        std::vector<P> expected;
    };
    const Case cases[] = {
        {"Best: {}", {P{"Best: ", false}, P{"7", true}}},
        {"{} of {} days", {P{"7", true}, P{" of ", false}, P{"7", true}, P{" days", false}}},
        {"no placeholder", {P{"no placeholder", false}}},
        {"{}", {P{"7", true}}},
    };
    for (const auto& c : cases) EXPECT_EQ(boldFilledParts(c.templ, "7"), c.expected) << c.templ;
    // The template's text and the value are both escaped before the tags go in, otherwise an
    // ampersand or angle bracket in them would be read as markup. The colour is written alpha
    // first: ff, then 2b7db0.
    EXPECT_EQ(boldFilledSpan("<{}>", "a&b", QColor::fromRgba(0xFF2B7DB0)),
              "&lt;<b><font color=\"#ff2b7db0\">a&amp;b</font></b>&gt;");
}

}  // namespace
}  // namespace tavirol::test
