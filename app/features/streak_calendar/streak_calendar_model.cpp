/*
 * Works out what the streak calendar shows from sets of studied and frozen days, the words per day
 * and the current time. Days are handled as whole numbers, so neighbours and ranges are plain
 * arithmetic, and become dates only for the cells. kindOf() decides what a day is, and
 * monthCells() builds its grid and the links between days on it. The recent overview shares
 * recentStart() between its cells and its totals, and wordsByDay() prepares the counts both of
 * them take. Nothing is stored between calls.
 */
#include "features/streak_calendar/streak_calendar_model.h"

#include "shared/extensions/date_time_x.h"
#include "shared/services/learning_stats_calculations.h"

#include <algorithm>

namespace tavirol {

namespace {

QDate dateOf(std::int64_t n) { return StreakStatsCalculationsService::calendarDateOfDay(n); }

std::int64_t todayOf(Instant now) { return DateTimeX::calendarDayNumber(now); }

bool contains(const DaySet& days, std::int64_t n) { return days.find(n) != days.end(); }

std::int64_t wordsOf(const WordsByDay& words, std::int64_t n) {
    const auto it = words.find(n);
    return it == words.end() ? 0 : it->second;
}

}  // namespace

QString toString(StreakDayKind kind) {
    switch (kind) {
    case StreakDayKind::studied: return QStringLiteral("studied");
    case StreakDayKind::frozen: return QStringLiteral("frozen");
    case StreakDayKind::today: return QStringLiteral("today");
    case StreakDayKind::missed: return QStringLiteral("missed");
    case StreakDayKind::blank: break;
    }
    return QStringLiteral("blank");
}

// Today counts even while it is neither studied nor frozen, so the chain reaches it before the
// day's lesson is done.
bool isStreakDay(StreakDayKind kind) {
    return kind == StreakDayKind::studied || kind == StreakDayKind::frozen || kind == StreakDayKind::today;
}

// Counts from 1970-01-01 as day 0, so 1970-01-02 is 1 and earlier dates are negative.
std::int64_t StreakCalendarModel::dayNumberOf(QDate date) { return QDate(1970, 1, 1).daysTo(date); }

// A milestone equal to the streak is already reached and left out: a streak of 100 with count 3
// gives 180, 365 and 730. The multiples start at 2 because 365 is in the fixed list; for a streak
// of 800 the first factor is 800 / 365 + 1 = 3, which gives 1095.
std::vector<std::int64_t> StreakCalendarModel::milestonesAfter(std::int64_t streak, int count) {
    static constexpr std::int64_t kFixed[] = {3, 7, 14, 30, 60, 100, 180, 365};
    std::vector<std::int64_t> out;
    if (count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (std::int64_t m : kFixed) {
        if (m > streak) out.push_back(m);
        if (static_cast<int>(out.size()) == count) return out;
    }
    // Multiples of 365 from the first one above the streak (and above 365).
    std::int64_t c = std::max<std::int64_t>(2, streak / 365 + 1);
    while (static_cast<int>(out.size()) < count) {
        const std::int64_t m = c * 365;
        if (m > streak) out.push_back(m);
        ++c;
    }
    return out;
}

// The sets are ordered, so the first element of each is its earliest day. None means there is no
// history at all.
std::optional<std::int64_t> StreakCalendarModel::firstDay(const DaySet& studiedDays, const DaySet& frozenDays) {
    std::optional<std::int64_t> first;
    if (!studiedDays.empty()) first = *studiedDays.begin();
    if (!frozenDays.empty() && (!first || *frozenDays.begin() < *first)) first = *frozenDays.begin();
    return first;
}

// The order of the checks sets the priority: a future day is blank even if a set contains it,
// studied wins over frozen, and today is tested before missed so that an unfinished day is not
// shown as lost. Days before the first kept day are blank, not missed.
StreakDayKind StreakCalendarModel::kindOf(std::int64_t n, std::int64_t today, std::optional<std::int64_t> first,
                                          const DaySet& frozenDays, const DaySet& studiedDays) {
    if (n > today) return StreakDayKind::blank;
    if (contains(studiedDays, n)) return StreakDayKind::studied;
    if (contains(frozenDays, n)) return StreakDayKind::frozen;
    if (n == today) return StreakDayKind::today;
    if (first && n >= *first) return StreakDayKind::missed;
    return StreakDayKind::blank;
}

std::vector<StreakCalendarCell> StreakCalendarModel::monthCells(QDate month, const DaySet& frozenDays,
                                                                const DaySet& studiedDays, Instant now) {
    const std::int64_t today = todayOf(now);
    const QDate first(month.year(), month.month(), 1);
    const QDate last(month.year(), month.month(), month.daysInMonth());
    // Widens the month to whole weeks from Monday (1) to Sunday (7). A month that begins on a
    // Wednesday starts 2 days earlier, and one that ends on a Friday runs 2 days longer, so the
    // cell count is a multiple of 7.
    const std::int64_t start = dayNumberOf(first) + 1 - first.dayOfWeek();
    const std::int64_t end = dayNumberOf(last) - last.dayOfWeek() + 7;
    const auto firstKept = firstDay(studiedDays, frozenDays);
    auto kind = [&](std::int64_t n) { return kindOf(n, today, firstKept, frozenDays, studiedDays); };

    std::vector<StreakCalendarCell> cells;
    cells.reserve(static_cast<size_t>(end - start + 1));
    for (std::int64_t n = start; n <= end; ++n) {
        StreakCalendarCell cell;
        cell.date = dateOf(n);
        cell.inMonth = cell.date.year() == first.year() && cell.date.month() == first.month();
        cell.kind = kind(n);
        cell.isToday = n == today;
        const std::int64_t column = (n - start) % 7;
        const bool streak = isStreakDay(cell.kind);
        // Links stay within a row, so column 0 has none before it and column 6 none after. The
        // neighbour's kind is worked out directly, not read from cells, because the next one is
        // not built yet. Today has no link after it, as tomorrow is blank.
        cell.linksBefore = streak && column != 0 && isStreakDay(kind(n - 1));
        cell.linksAfter = streak && column != 6 && isStreakDay(kind(n + 1));
        cells.push_back(cell);
    }
    return cells;
}

QDate StreakCalendarModel::firstMonth(const DaySet& frozenDays, Instant now, const DaySet& studiedDays) {
    const QDate today = now.toLocal().date();
    const QDate current(today.year(), today.month(), 1);
    const auto first = firstDay(studiedDays, frozenDays);
    if (!first) return current;
    const QDate date = dateOf(*first);
    const QDate month(date.year(), date.month(), 1);
    // A first day that lies in the future must not put the first month after the current one.
    return month > current ? current : month;
}

std::int64_t StreakCalendarModel::recentStart(Instant now) {
    const std::int64_t today = todayOf(now);
    // Gives the Monday 25 weeks before this week's Monday. On a Wednesday (3) that is today - 177,
    // while this week's Monday is today - 2, and the 175 days between them are 25 full weeks.
    return today - dateOf(today).dayOfWeek() - 174;
}

std::array<std::optional<StreakRecentCell>, StreakCalendarModel::kRecentDays> StreakCalendarModel::recentCells(
    const DaySet& frozenDays, const DaySet& studiedDays, const WordsByDay& wordsByDay, Instant now) {
    const std::int64_t today = todayOf(now);
    const std::int64_t start = recentStart(now);
    std::array<std::optional<StreakRecentCell>, kRecentDays> cells;
    for (int i = 0; i < kRecentDays; ++i) {
        const std::int64_t n = start + i;
        // Days still to come stay empty, so the index of a cell keeps matching its offset from the
        // start.
        if (n > today) continue;
        const bool studied = contains(studiedDays, n);
        cells[static_cast<size_t>(i)] =
            StreakRecentCell{dateOf(n), levelOf(studied, wordsOf(wordsByDay, n)), !studied && contains(frozenDays, n)};
    }
    return cells;
}

// Words are added only for studied days; a count on any other day is ignored, just as levelOf()
// gives such a day level 0.
std::pair<std::int64_t, std::int64_t> StreakCalendarModel::recentTotals(const DaySet& studiedDays,
                                                                        const WordsByDay& wordsByDay, Instant now) {
    const std::int64_t today = todayOf(now);
    std::int64_t days = 0;
    std::int64_t words = 0;
    for (auto it = studiedDays.lower_bound(recentStart(now)); it != studiedDays.end() && *it <= today; ++it) {
        ++days;
        words += wordsOf(wordsByDay, *it);
    }
    return {days, words};
}

// A studied day has at least level 1, even with no words counted. The limits belong to the higher
// level: 9 words give 1, 10 give 2, 25 give 3.
int StreakCalendarModel::levelOf(bool studied, std::int64_t words) {
    if (!studied) return 0;
    if (words < 10) return 1;
    if (words < 25) return 2;
    return 3;
}

WordsByDay StreakCalendarModel::wordsByDay(const std::vector<FlashcardsSession>& sessions) {
    // Distinct terms per day; answers without a term are not counted.
    // A day's term ids are first copied into one small buffer, then marked: the marks'
    // writes then never wait on the reads of the (large, scattered) answer entries.
    const auto byDay = LearningStatsCalculations::answeredLessonsByDay(sessions);
    TermDayMarks marks;
    WordsByDay out;
    std::vector<std::int64_t> ids;
    for (auto lesson = byDay.begin(); lesson != byDay.end();) {
        const std::int64_t day = lesson->first;
        ids.clear();
        // Gathers all lessons of one day, which relies on byDay keeping lessons of the same day
        // next to each other.
        for (; lesson != byDay.end() && lesson->first == day; ++lesson) {
            // Branch-free copy: each id is written, and kept only when present.
            const auto& entries = lesson->second->wordStats;
            std::size_t kept = ids.size();
            // Makes room for the case that every entry has an id. An entry without one writes 0
            // but does not advance kept, so the next entry overwrites it or the final resize cuts
            // it off.
            ids.resize(kept + entries.size());
            for (const auto& entry : entries) {
                ids[kept] = entry.wordIsarId.value_or(0);
                kept += entry.wordIsarId.has_value() ? 1 : 0;
            }
            ids.resize(kept);
        }
        std::int64_t count = 0;
        for (const std::int64_t id : ids) {
            TermDayMarks::Mark& mark = marks.of(id);
            // A term counts when its mark does not yet carry this day: ids 5, 7, 5 give 2. Since
            // the mark stores the day itself, nothing has to be cleared between days.
            count += mark.day != day ? 1 : 0;
            mark.day = day;
        }
        // A day whose answers all lack a term still gets an entry, with count 0.
        out.emplace_hint(out.end(), day, count);
    }
    return out;
}

}  // namespace tavirol
