#pragma once
// StreakCalendarModel: what the streak calendar shows, as pure functions of the studied
// days, the frozen days, the words per day and the present moment: the cells of a month
// grid with their day kinds, the first month the calendar may show, the 26 weeks of the
// activity grid with their totals, the series of streak milestones, and the number of
// distinct terms answered per day. Days are calendar day numbers; weeks run Monday to
// Sunday.
#include "base/time/instant.h"
#include "shared/models/flashcards_session.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QDate>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// The kind of a day in the month grid, in the order its tests are made.
enum class StreakDayKind { studied, frozen, today, missed, blank };
QString toString(StreakDayKind kind);

// Studied, frozen and today are the days of a streak band.
bool isStreakDay(StreakDayKind kind);

struct StreakCalendarCell {
    QDate date;
    bool inMonth = false;
    StreakDayKind kind = StreakDayKind::blank;
    bool isToday = false;
    bool linksBefore = false;  // a streak day after a streak day, not on a Monday
    bool linksAfter = false;   // a streak day before a streak day, not on a Sunday
    bool operator==(const StreakCalendarCell&) const = default;
};

struct StreakRecentCell {
    QDate date;
    int level = 0;  // 0 not studied; 1 below 10 words, 2 for 10 to 24, 3 for 25 or more
    bool frozen = false;  // not studied and frozen
    bool operator==(const StreakRecentCell&) const = default;
};

// The distinct terms answered per day.
using WordsByDay = std::map<std::int64_t, std::int64_t>;

class StreakCalendarModel {
public:
    StreakCalendarModel() = delete;

    // 26 weeks of 7 days.
    static constexpr int kRecentWeeks = 26;
    static constexpr int kRecentDays = kRecentWeeks * 7;

    // The first `count` milestones strictly above `streak`: 3, 7, 14, 30, 60, 100, 180, 365,
    // then every multiple of 365.
    static std::vector<std::int64_t> milestonesAfter(std::int64_t streak, int count);

    // The cells of the month of `month`, from the Monday on or before its first day to the
    // Sunday on or after its last: 28 to 42 cells.
    static std::vector<StreakCalendarCell> monthCells(QDate month, const DaySet& frozenDays, const DaySet& studiedDays,
                                                      Instant now);
    // The kind of day `n` when today is `today` and the first kept day is `firstDay`.
    static StreakDayKind kindOf(std::int64_t n, std::int64_t today, std::optional<std::int64_t> firstDay,
                                const DaySet& frozenDays, const DaySet& studiedDays);
    // The first day of the earliest month the calendar shows: that of the first studied or
    // frozen day, never after the current month.
    static QDate firstMonth(const DaySet& frozenDays, Instant now, const DaySet& studiedDays);
    // The earliest studied or frozen day.
    static std::optional<std::int64_t> firstDay(const DaySet& studiedDays, const DaySet& frozenDays);

    // The first day of the activity grid: the Monday 25 weeks before this week's Monday.
    static std::int64_t recentStart(Instant now);
    // The 182 entries of the activity grid, week by week from the oldest, Monday to Sunday;
    // none for the days after today.
    static std::array<std::optional<StreakRecentCell>, kRecentDays> recentCells(const DaySet& frozenDays,
                                                                                const DaySet& studiedDays,
                                                                                const WordsByDay& wordsByDay,
                                                                                Instant now);
    // The studied days of the grid's window up to today, and their words.
    static std::pair<std::int64_t, std::int64_t> recentTotals(const DaySet& studiedDays, const WordsByDay& wordsByDay,
                                                              Instant now);
    // The level of a studied day with `words` words (0 for a day not studied).
    static int levelOf(bool studied, std::int64_t words);

    // The number of distinct terms answered per day, each lesson counted on the day it
    // started at its own clock (its stored offset, else the local offset at its start).
    // Lessons without answers add no day.
    static WordsByDay wordsByDay(const std::vector<FlashcardsSession>& sessions);

    static std::int64_t dayNumberOf(QDate date);
};

}  // namespace tavirol
