#pragma once
// StreakStatsCalculationsService: studied days, the current streak and the longest earlier
// streak, as pure functions of lesson records or day sets and the present moment.
//
// Days are calendar day numbers: whole days from 1970-01-01 to a date taken as a UTC date.
// A lesson belongs to the day on which it started at the clock of the place where it was
// taken (its stored offset; without one, the device's offset at its start), so a lesson
// taken late in the evening before a flight still counts for that evening after landing.
#include "base/time/instant.h"
#include "shared/models/flashcards_session.h"

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tavirol {

using DaySet = std::set<std::int64_t>;

// What the day of a lesson needs: its start and the clock offset where it was taken.
struct StreakSession {
    std::int64_t offsetSeconds = 0;
    Instant start;
    bool operator==(const StreakSession&) const = default;
};

struct CurrentStreak {
    std::int64_t length = 0;
    std::optional<QDateTime> referenceDay;  // local midnight of today's date while live
    bool operator==(const CurrentStreak&) const = default;
};

struct LongestStreak {
    std::int64_t length = 0;
    std::optional<QDateTime> lastDay;
    std::optional<QDateTime> firstDay;
    bool operator==(const LongestStreak&) const = default;
};

class StreakStatsCalculationsService {
public:
    StreakStatsCalculationsService() = delete;

    // Gap filling needs clock offsets at least this far apart.
    static constexpr std::int64_t kTravelOffsetSeconds = 3 * 3600;

    // The stored offset, else the device's offset at the lesson's start.
    static StreakSession streakSessionOf(const FlashcardsSession& session);
    static StreakSession streakSessionOf(Instant start, std::optional<std::int64_t> offsetMinutes);
    // Entries of the lessons with at least one answer, in list order.
    static std::vector<StreakSession> streakSessionsOf(const std::vector<FlashcardsSession>& sessions);

    // The calendar day of `time` read at `offsetSeconds` from UTC.
    static std::int64_t dayOf(Instant time, std::int64_t offsetSeconds);
    // The calendar day of `now` on the device's clock.
    static std::int64_t today(Instant now);

    // The days of the entries, plus the days a change of clock between two neighbouring
    // entries (or between the last one and `now`) made look skipped.
    static DaySet studiedDays(const std::vector<StreakSession>& sessions, Instant now);
    static DaySet studiedDays(const std::vector<StreakSession>& sessions);

    // The live streak ending today or yesterday (today always counts as one of its days).
    static CurrentStreak calculateCurrentStreak(const DaySet& days, Instant now);
    static CurrentStreak calculateCurrentStreak(const DaySet& days);
    // The days before the live streak (every day up to today when there is none).
    static DaySet excludeCurrentStreak(const DaySet& days, Instant now);
    static DaySet excludeCurrentStreak(const DaySet& days);
    // The longest run of consecutive days; among equally long runs the latest.
    static LongestStreak calculateLongestStreak(const DaySet& days);

    // Local midnight (the day's first moment) of the calendar date of day `n`.
    static QDateTime dateOfDay(std::int64_t n);
    static QDate calendarDateOfDay(std::int64_t n);
};

}  // namespace tavirol
