#pragma once
// The reminder planner: which local reminders the user gets today and on the next 14 days,
// of which kind and at which minute. A pure computation over the values the reminders
// service gathers; it reads no storage and schedules nothing.
//
// Days are calendar day numbers (DateTimeX::calendarDayNumber); a reminder's time is the
// local date-time of a minute on such a day (timeOn).
#include "shared/services/reminders/reminder_settings.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// In this order (the reminder content and the debug samples rely on it); the name travels
// in a notification's payload.
enum class ReminderKind { daily, freezeKept, streakAlert, lastCall, comeback, comebackFinal };
QString reminderKindName(ReminderKind k);
std::optional<ReminderKind> reminderKindFromName(const QString& name);
// The kinds that warn of a streak ending today (they expire at the end of their day).
bool isStreakKind(ReminderKind k);

struct PlannedReminder {
    ReminderKind kind = ReminderKind::daily;
    QDateTime time;  // local
    std::int64_t streak = 0;
    // The planned day minus the anchor day.
    std::int64_t daysAway = 0;
    // 0 to 4 for the practice kinds, 0 or 1 for streakAlert, 0 otherwise.
    std::int64_t variant = 0;

    // Local midnight at the start of the calendar day after the reminder's date.
    QDateTime dayEnd() const;
    // "PlannedReminder(daily, <time>, streak: 3, daysAway: 1, variant: 2)"
    QString toString() const;
    bool operator==(const PlannedReminder&) const = default;
};

struct ReminderPlanInput {
    std::int64_t firstPlanDay = 0;
    std::int64_t freezesHeld = 0;
    bool hasToughWords = false;
    bool hasRecentWords = false;
    DaySet keptDays;
    QDateTime now;  // local
    std::int64_t reminderMinutes = 0;
    ReminderSettings settings;
};

class ReminderPlanner {
public:
    ReminderPlanner() = delete;

    static constexpr std::int64_t kLatestMinute = 1410;     // 23:30
    static constexpr std::int64_t kLatePractice = 1200;     // 20:00
    static constexpr std::int64_t kAlertMinute = 1260;      // 21:00
    static constexpr std::int64_t kLastCallBefore = 1320;   // 22:00
    static constexpr std::int64_t kLastCallMinute = 1380;   // 23:00
    static constexpr std::int64_t kLastCallStreak = 7;
    static constexpr std::int64_t kDaysAhead = 14;
    static constexpr std::int64_t kMinLeadSeconds = 60;

    // Sorted by time, earliest first (two at one minute keep the order they were planned in).
    static std::vector<PlannedReminder> plan(const ReminderPlanInput& input);

    // The local date-time of `minute` on day `day` (the date is taken in UTC, the time
    // applied locally). A minute the clocks skip is moved on by the length of the skip
    // (02:30 on a night that jumps from 02:00 to 03:00 gives 03:30); a repeated one is its
    // first occurrence.
    static QDateTime timeOn(std::int64_t day, std::int64_t minute);
    // The variant of a `daily` reminder: rotates day by day through those that apply.
    static std::int64_t dailyVariant(std::int64_t day, std::int64_t streak, bool hasRecentWords, bool hasToughWords);
};

}  // namespace tavirol
