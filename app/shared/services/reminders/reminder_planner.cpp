/*
 * Turns kept days, freezes and switches into a time-sorted list of local reminders, keeping
 * nothing between calls. plan walks from today through 14 days ahead and measures each day's gap
 * to an anchor day, which decides between practice, streak and comeback reminders. timeOn places
 * each one on the local clock, and dailyVariant picks the practice text.
 */
#include "shared/services/reminders/reminder_planner.h"

#include "shared/extensions/date_time_x.h"

#include <algorithm>

namespace tavirol {

QString reminderKindName(ReminderKind k) {
    switch (k) {
        case ReminderKind::daily: return QStringLiteral("daily");
        case ReminderKind::freezeKept: return QStringLiteral("freezeKept");
        case ReminderKind::streakAlert: return QStringLiteral("streakAlert");
        case ReminderKind::lastCall: return QStringLiteral("lastCall");
        case ReminderKind::comeback: return QStringLiteral("comeback");
        case ReminderKind::comebackFinal: return QStringLiteral("comebackFinal");
    }
    return {};
}

std::optional<ReminderKind> reminderKindFromName(const QString& name) {
    // The bound relies on comebackFinal being the last enumerator; a kind added after it would not
    // be found by name.
    for (int i = 0; i <= static_cast<int>(ReminderKind::comebackFinal); ++i) {
        const auto k = static_cast<ReminderKind>(i);
        if (reminderKindName(k) == name) return k;
    }
    return std::nullopt;
}

bool isStreakKind(ReminderKind k) { return k == ReminderKind::streakAlert || k == ReminderKind::lastCall; }

// startOfDay gives the first moment that exists on that date, which matters where a clock change
// skips midnight.
QDateTime PlannedReminder::dayEnd() const { return time.date().addDays(1).startOfDay(); }

QString PlannedReminder::toString() const {
    return QStringLiteral("PlannedReminder(%1, %2, streak: %3, daysAway: %4, variant: %5)")
        .arg(reminderKindName(kind), time.toString(Qt::ISODate))
        .arg(streak)
        .arg(daysAway)
        .arg(variant);
}

QDateTime ReminderPlanner::timeOn(std::int64_t day, std::int64_t minute) {
    const QDate date = QDate(1970, 1, 1).addDays(day);
    // The wall-clock time as if it were UTC, then each nearby offset tried in turn.
    const qint64 naive = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + minute * 60'000;
    const auto offsetAt = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc() * 1000LL; };
    // Offsets taken 12 hours to either side bracket a clock change near the wanted time. Take a
    // jump from UTC+1 to UTC+2 at 02:00 and a wanted 02:30: the old offset gives 03:30 and the new
    // one 01:30, so neither matches and the last line returns 03:30.
    const qint64 before = offsetAt(naive - 12LL * 3600'000);
    const qint64 after = offsetAt(naive + 12LL * 3600'000);
    const QTime wall(static_cast<int>(minute / 60), static_cast<int>(minute % 60));
    // For a repeated time both offsets match; trying the earlier offset first gives the first
    // occurrence.
    for (const qint64 offset : {before, after}) {
        const QDateTime candidate = QDateTime::fromMSecsSinceEpoch(naive - offset);
        if (candidate.date() == date && candidate.time() == wall) return candidate;
    }
    // Skipped: read with the offset before the change, which lands the length of the skip later.
    return QDateTime::fromMSecsSinceEpoch(naive - before);
}

std::int64_t ReminderPlanner::dailyVariant(std::int64_t day, std::int64_t streak, bool hasRecentWords,
                                           bool hasToughWords) {
    std::vector<std::int64_t> candidates{0};
    if (hasRecentWords) candidates.push_back(1);
    candidates.push_back(2);
    if (streak >= 2) candidates.push_back(3);
    if (hasToughWords) candidates.push_back(4);
    const auto n = static_cast<std::int64_t>(candidates.size());
    // The double remainder keeps the index in range for negative days too. With a streak of 2 and
    // no words the candidates are 0, 2 and 3: day 20000 has remainder 2 and gives variant 3, and
    // day 20001 gives 0.
    return candidates[static_cast<std::size_t>(((day % n) + n) % n)];
}

std::vector<PlannedReminder> ReminderPlanner::plan(const ReminderPlanInput& in) {
    const auto on = [&](ReminderSetting s) { return in.settings.isOn(s); };
    const std::int64_t minute = std::min(in.reminderMinutes, kLatestMinute);
    const std::int64_t today = DateTimeX::calendarDayNumber(in.now);
    std::optional<std::int64_t> lastKept;
    // The latest kept day up to today; later ones are ignored. Kept days 5, 8 and 12 with today 10
    // give 8.
    if (auto it = in.keptDays.upper_bound(today); it != in.keptDays.begin()) lastKept = *std::prev(it);
    // Without a kept day the anchor is the first plan day, capped at today so that no gap is
    // negative.
    const std::int64_t anchor = lastKept ? *lastKept : std::min(in.firstPlanDay, today);
    const QDateTime earliest = in.now.addSecs(kMinLeadSeconds);

    std::vector<PlannedReminder> out;
    const auto add = [&](ReminderKind kind, std::int64_t day, std::int64_t at, std::int64_t streak = 0,
                         std::int64_t variant = 0) {
        QDateTime time = timeOn(day, at);
        // Drops times already past or less than a minute away, so today may get fewer reminders
        // than a later day.
        if (time < earliest) return;
        out.push_back(PlannedReminder{kind, std::move(time), streak, day - anchor, variant});
    };

    // The longest gap the freezes can cover: with 2 held it is 3, as two missed days lie between
    // the last kept day and the planned one. A negative count is taken as 0.
    const std::int64_t bridgeable = std::max<std::int64_t>(in.freezesHeld, 0) + 1;
    for (std::int64_t day = today; day <= today + kDaysAhead; ++day) {
        if (in.keptDays.contains(day)) continue;
        const std::int64_t gap = day - anchor;
        if (lastKept && gap >= 1 && gap <= bridgeable) {
            DaySet bridged = in.keptDays;
            // The missed days in between count as kept, so the streak is the one the user would
            // still have on that day.
            for (std::int64_t d = *lastKept + 1; d < day; ++d) bridged.insert(d);
            const Instant noon = Instant::fromDateTime(timeOn(day, 720));
            const std::int64_t streak = StreakStatsCalculationsService::calculateCurrentStreak(bridged, noon).length;
            const ReminderKind practiceKind =
                gap > 1 && on(ReminderSetting::freezeUsed) ? ReminderKind::freezeKept : ReminderKind::daily;
            const bool practiceWanted = practiceKind == ReminderKind::freezeKept || on(ReminderSetting::practice);
            // From 20:00 on, the alert takes over the practice reminder's minute instead of adding
            // a second one. A reminder minute of 1290 (21:30) gives one alert at 21:30, and a last
            // call at 23:00 if the streak is at least 7; at 1335 (22:15) the last call is left
            // out.
            const bool latePractice =
                on(ReminderSetting::practice) && on(ReminderSetting::streakAlerts) && minute >= kLatePractice;
            const std::int64_t alertMinute = latePractice ? minute : kAlertMinute;
            if (practiceWanted && !latePractice)
                add(practiceKind, day, minute, streak, dailyVariant(day, streak, in.hasRecentWords, in.hasToughWords));
            if (on(ReminderSetting::streakAlerts)) {
                add(ReminderKind::streakAlert, day, alertMinute, streak, ((day % 2) + 2) % 2);
                if (streak >= kLastCallStreak && alertMinute < kLastCallBefore)
                    add(ReminderKind::lastCall, day, kLastCallMinute, streak);
            }
        } else if (!lastKept && gap <= 1) {
            if (on(ReminderSetting::practice))
                add(ReminderKind::daily, day, minute, 0, dailyVariant(day, 0, in.hasRecentWords, in.hasToughWords));
        } else if (on(ReminderSetting::comebacks)) {
            if (gap == 2 || gap == 3 || gap == 5 || gap == 7) add(ReminderKind::comeback, day, minute);
            else if (gap == 14) add(ReminderKind::comebackFinal, day, minute);
        }
    }
    // Adding order is not always time order: with practice off, a freezeKept at 21:30 is added
    // before the 21:00 alert of its day.
    std::stable_sort(out.begin(), out.end(),
                     [](const PlannedReminder& a, const PlannedReminder& b) { return a.time < b.time; });
    return out;
}

}  // namespace tavirol
