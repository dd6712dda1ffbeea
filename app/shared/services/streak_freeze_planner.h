#pragma once
// StreakFreezePlanner: from the studied days and the frozen days, whether a recent gap in
// the streak should be covered with freezes, offered for repair, or left alone; and the
// local dates ("yyyy-MM-dd") the backend exchanges for calendar day numbers.
#include "base/time/instant.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace tavirol {

struct StreakFreezeNothing {
    bool operator==(const StreakFreezeNothing&) const = default;
};
struct StreakFreezeUse {
    std::vector<std::int64_t> days;  // the gap, ascending
    bool operator==(const StreakFreezeUse&) const = default;
};
struct StreakFreezeRepair {
    std::vector<std::int64_t> days;  // the gap, ascending
    std::int64_t lostStreakLength = 0;
    QDateTime deadline;  // the repair is offered before this moment
    bool operator==(const StreakFreezeRepair&) const = default;
};
using StreakFreezePlan = std::variant<StreakFreezeNothing, StreakFreezeUse, StreakFreezeRepair>;

class StreakFreezePlanner {
public:
    StreakFreezePlanner() = delete;

    // A gap is looked for no further back than this many days before today.
    static constexpr std::int64_t kLookBackDays = 8;
    // The repair of a gap closes at the start of this many days after its first day.
    static constexpr std::int64_t kRepairDays = 3;

    static StreakFreezePlan plan(bool repairAllowed, const DaySet& frozenDays, std::int64_t freezesHeld, Instant now,
                                 const DaySet& studiedDays);

    // The day of "yyyy-MM-dd"; none for anything else, and for a date that does not exist
    // ("2024-02-30" is unreadable, never 1 March).
    static std::optional<std::int64_t> dayOf(const QString& localDate);
    static QString localDateOf(std::int64_t day);
};

}  // namespace tavirol
