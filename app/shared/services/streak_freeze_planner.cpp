/*
 * Looks backwards from today for the latest gap in the streak and decides between freezes, a
 * repair offer and nothing. Studied and frozen days count alike, as plain day numbers; the two
 * converters at the end translate these to and from the backend's dates.
 */
#include "shared/services/streak_freeze_planner.h"

#include <QStringList>

namespace tavirol {

using Streaks = StreakStatsCalculationsService;

StreakFreezePlan StreakFreezePlanner::plan(bool repairAllowed, const DaySet& frozenDays, std::int64_t freezesHeld,
                                           Instant now, const DaySet& studiedDays) {
    const std::int64_t t = Streaks::today(now);
    DaySet kept = studiedDays;
    kept.insert(frozenDays.begin(), frozenDays.end());

    // The gap ends just before the live run (today is never part of a gap).
    std::int64_t gapEnd = t - 1;
    // Steps over the live run: with days 96, 99 and 100 kept and today 100, gapEnd becomes 98 and
    // the gap is 97 and 98.
    if (kept.contains(t) || kept.contains(t - 1)) {
        gapEnd = kept.contains(t) ? t : t - 1;
        while (kept.contains(gapEnd)) --gapEnd;
    }
    std::optional<std::int64_t> lastKept;
    for (std::int64_t d = gapEnd; d >= t - kLookBackDays; --d) {
        if (kept.contains(d)) {
            lastKept = d;
            break;
        }
    }
    if (!lastKept) return StreakFreezeNothing{};

    std::vector<std::int64_t> gap;
    for (std::int64_t d = *lastKept + 1; d <= gapEnd; ++d) gap.push_back(d);
    if (gap.empty()) return StreakFreezeNothing{};
    // Length of the run before the gap, frozen days included.
    std::int64_t lost = 0;
    while (kept.contains(*lastKept - lost)) ++lost;

    // All or nothing: with fewer freezes than gap days, none are used.
    if (freezesHeld >= std::int64_t(gap.size())) return StreakFreezeUse{gap};
    // For a gap of days 98 and 99 the deadline is the start of day 101, so the offer lasts through
    // day 100.
    const QDateTime deadline = Streaks::dateOfDay(gap.front() + kRepairDays);
    if (repairAllowed && lost >= 2 && Instant::fromDateTime(now.toLocal()) < Instant::fromDateTime(deadline)) {
        return StreakFreezeRepair{gap, lost, deadline};
    }
    return StreakFreezeNothing{};
}

std::optional<std::int64_t> StreakFreezePlanner::dayOf(const QString& localDate) {
    const QStringList parts = localDate.split(QLatin1Char('-'));
    if (parts.size() != 3) return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    const QDate date(numbers[0], numbers[1], numbers[2]);
    if (!date.isValid()) return std::nullopt;
    // Day 0 is 1970-01-01, as in calendarDateOfDay, so localDateOf reverses this.
    return QDate(1970, 1, 1).daysTo(date);
}

QString StreakFreezePlanner::localDateOf(std::int64_t day) {
    const QDate date = Streaks::calendarDateOfDay(day);
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace tavirol
