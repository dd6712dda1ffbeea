#pragma once
// The user's usual practice time: the earliest lesson start of each of the 14 newest days
// with lessons, on the clock where each lesson was taken; their lower median, rounded down
// to a quarter of an hour and held between 07:00 and 21:00.
#include "shared/services/streak_stats_calculations_service.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

class SmartReminderTime {
public:
    SmartReminderTime() = delete;
    static constexpr std::int64_t kEarliest = 420;
    static constexpr std::int64_t kLatest = 1260;
    static constexpr std::int64_t kStep = 15;
    static constexpr std::size_t kDays = 14;

    // Minutes after midnight, or none without any entry.
    static std::optional<std::int64_t> usualMinutes(const std::vector<StreakSession>& sessions);
};

}  // namespace tavirol
