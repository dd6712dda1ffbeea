/*
 * Reduces the lessons to one minute of the day per local calendar day, in a map ordered by day,
 * then takes the median over its newest entries.
 */
#include "shared/services/reminders/smart_reminder_time.h"

#include <algorithm>
#include <map>

namespace tavirol {

std::optional<std::int64_t> SmartReminderTime::usualMinutes(const std::vector<StreakSession>& sessions) {
    // The start in UTC plus the stored offset, read as a UTC wall-clock time.
    std::map<std::int64_t, std::int64_t> firstByDay;
    for (const auto& s : sessions) {
        const std::int64_t wallMicros = s.start.micros + s.offsetSeconds * Instant::kMicrosPerSecond;
        std::int64_t day = wallMicros / Instant::kMicrosPerDay;
        // Division truncates toward zero, so a time before 1970 needs the day below: -1
        // microsecond becomes day -1, minute 1439.
        if (wallMicros % Instant::kMicrosPerDay < 0) --day;
        const std::int64_t minute = (wallMicros - day * Instant::kMicrosPerDay) / Instant::kMicrosPerMinute;
        auto [it, fresh] = firstByDay.try_emplace(day, minute);
        if (!fresh && minute < it->second) it->second = minute;
    }
    if (firstByDay.empty()) return std::nullopt;
    std::vector<std::int64_t> minutes;
    for (auto it = firstByDay.rbegin(); it != firstByDay.rend() && minutes.size() < kDays; ++it)
        minutes.push_back(it->second);
    std::sort(minutes.begin(), minutes.end());
    // For 480, 500, 545 and 600 index 1 gives 500, which rounds down to 495.
    const std::int64_t median = minutes[(minutes.size() - 1) / 2];
    return std::clamp(median - median % kStep, kEarliest, kLatest);
}

}  // namespace tavirol
