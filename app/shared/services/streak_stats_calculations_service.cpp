/*
 * Reduces lessons to a set of local calendar days, numbered from 1970-01-01, and measures runs of
 * consecutive numbers in it. streakSessionsOf pairs each lesson that has word stats with its clock
 * offset, studiedDays turns the pairs into the set, and the streak functions work on the set
 * alone. Nothing is stored between calls; the overloads without `now` take it from the clock pod.
 */
#include "shared/services/streak_stats_calculations_service.h"

#include "base/time/clock.h"
#include "shared/extensions/date_time_x.h"

#include <algorithm>
#include <cstdlib>

namespace tavirol {

namespace {
constexpr std::int64_t kMillisPerDay = 86'400'000;

// C++ division rounds towards zero, which would put the last moment of 1969 on day 0; floorDiv(-1,
// kMillisPerDay) gives -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

StreakSession StreakStatsCalculationsService::streakSessionOf(Instant start, std::optional<std::int64_t> offsetMinutes) {
    // A recorded offset is in minutes, so 120 becomes 7200 seconds. Without one, the device's zone
    // decides, at the offset valid at the start of the lesson rather than the present one.
    const std::int64_t offset = offsetMinutes ? *offsetMinutes * 60 : start.toLocal().offsetFromUtc();
    return {offset, start};
}

StreakSession StreakStatsCalculationsService::streakSessionOf(const FlashcardsSession& session) {
    return streakSessionOf(session.sessionStartedAt, session.timeZoneOffsetMinutes);
}

// A session without word stats earns no day.
std::vector<StreakSession> StreakStatsCalculationsService::streakSessionsOf(const std::vector<FlashcardsSession>& sessions) {
    std::vector<StreakSession> out;
    out.reserve(sessions.size());
    for (const auto& s : sessions)
        if (!s.wordStats.empty()) out.push_back(streakSessionOf(s));
    return out;
}

// Shifts the instant to local time before dividing: 23:30 UTC on day 0 is 84,600,000 ms, and an
// offset of 3600 s makes it 88,200,000, which is day 1.
std::int64_t StreakStatsCalculationsService::dayOf(Instant time, std::int64_t offsetSeconds) {
    return floorDiv(time.millis() + offsetSeconds * 1000, kMillisPerDay);
}

std::int64_t StreakStatsCalculationsService::today(Instant now) { return DateTimeX::calendarDayNumber(now); }

DaySet StreakStatsCalculationsService::studiedDays(const std::vector<StreakSession>& sessions, Instant now) {
    DaySet days;
    for (const auto& s : sessions) days.insert(dayOf(s.start, s.offsetSeconds));

    // The present moment joins the gap check (a trip since the last lesson) but adds no day.
    std::vector<StreakSession> sorted = sessions;
    sorted.push_back(streakSessionOf(now, std::nullopt));
    // The gap check below compares neighbours in time, and the sessions may come in any order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.start < y.start; });

    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const StreakSession& a = sorted[i - 1];
        const StreakSession& b = sorted[i];
        if (std::llabs(a.offsetSeconds - b.offsetSeconds) < kTravelOffsetSeconds) continue;
        const std::int64_t dayA = dayOf(a.start, a.offsetSeconds);
        const std::int64_t dayB = dayOf(b.start, b.offsetSeconds);
        // Below 2 no whole day lies between the two, and the difference is negative when the
        // change of clock turns the date back.
        if (dayB - dayA < 2) continue;
        // Only a gap that the change of clock made: read at one of the two clocks, the
        // lessons lie at most one day apart.
        const bool artefact =
            dayOf(b.start, a.offsetSeconds) - dayA <= 1 || dayB - dayOf(a.start, b.offsetSeconds) <= 1;
        if (!artefact) continue;
        // Lesson a at 09:00 UTC on day 10, offset -10 h, falls on day 9; b an hour later, offset
        // +14 h, on day 11. At a's clock b falls on day 10, so the gap is artificial and day 10 is
        // added. Both ends are left out of the loop, which keeps the day of the present moment
        // from being added.
        for (std::int64_t d = dayA + 1; d < dayB; ++d) days.insert(d);
    }
    return days;
}

DaySet StreakStatsCalculationsService::studiedDays(const std::vector<StreakSession>& sessions) {
    return studiedDays(sessions, clockPod().now());
}

CurrentStreak StreakStatsCalculationsService::calculateCurrentStreak(const DaySet& days, Instant now) {
    const std::int64_t t = today(now);
    // A day without a lesson today does not end the streak as long as yesterday counts.
    if (!days.contains(t) && !days.contains(t - 1)) return {0, std::nullopt};
    std::int64_t n = 1;
    while (days.contains(t - n)) ++n;
    // The date is the start of today, not the day the streak began.
    return {n, DateTimeX::startOfDay(now.toLocal())};
}

CurrentStreak StreakStatsCalculationsService::calculateCurrentStreak(const DaySet& days) {
    return calculateCurrentStreak(days, clockPod().now());
}

DaySet StreakStatsCalculationsService::excludeCurrentStreak(const DaySet& days, Instant now) {
    const std::int64_t length = calculateCurrentStreak(days, now).length;
    // First day of the live streak: with days 95, 99 and 100 and today 100, the length is 2, the
    // bound 99, and 95 remains. Without a streak the length is 0 and the bound is tomorrow, so
    // past days all stay.
    const std::int64_t bound = today(now) - length + 1;
    return DaySet(days.begin(), days.lower_bound(bound));
}

DaySet StreakStatsCalculationsService::excludeCurrentStreak(const DaySet& days) {
    return excludeCurrentStreak(days, clockPod().now());
}

LongestStreak StreakStatsCalculationsService::calculateLongestStreak(const DaySet& days) {
    // Without this, the zeros below would be reported as 1970-01-01.
    if (days.empty()) return {};
    std::int64_t bestLength = 0, bestLast = 0, bestFirst = 0;
    // Latest first: a run replaces the best only when strictly longer, so the latest wins ties.
    auto it = days.rbegin();
    while (it != days.rend()) {
        const std::int64_t last = *it;
        std::int64_t first = last;
        ++it;
        // Extends the run while the days are consecutive. For 1, 2, 3, 7, 8, 9 the run 7 to 9 is
        // found first and 1 to 3, being equally long, does not replace it.
        while (it != days.rend() && *it == first - 1) {
            first = *it;
            ++it;
        }
        const std::int64_t length = last - first + 1;
        if (length > bestLength) {
            bestLength = length;
            bestLast = last;
            bestFirst = first;
        }
    }
    return {bestLength, dateOfDay(bestLast), dateOfDay(bestFirst)};
}

QDate StreakStatsCalculationsService::calendarDateOfDay(std::int64_t n) { return QDate(1970, 1, 1).addDays(n); }

QDateTime StreakStatsCalculationsService::dateOfDay(std::int64_t n) {
    // startOfDay gives the first moment that exists on that day, which is later than 00:00 where a
    // clock change skips midnight.
    return calendarDateOfDay(n).startOfDay(Qt::LocalTime);
}

}  // namespace tavirol
