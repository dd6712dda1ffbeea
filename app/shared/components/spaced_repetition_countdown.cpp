/*
 * Splits a remaining time in seconds into whole days, whole seconds or a clock text, dropping
 * fractions.
 */
#include "shared/components/spaced_repetition_countdown.h"

#include <cmath>

namespace tavirol::SpacedRepetitionTime {

std::int64_t wholeDays(double remainingSeconds) {
    return static_cast<std::int64_t>(std::trunc(remainingSeconds / 86400.0));
}

std::int64_t startSeconds(double remainingSeconds) {
    return remainingSeconds <= 0 ? 0 : static_cast<std::int64_t>(std::trunc(remainingSeconds));
}

// Negative input shows as 00:00:00. Hours do not wrap at 24: 90061 seconds give 25:01:01.
QString clockText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + QLatin1Char(':') + two((seconds % 3600) / 60) + QLatin1Char(':') + two(seconds % 60);
}

}  // namespace tavirol::SpacedRepetitionTime
