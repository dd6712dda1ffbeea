/*
 * Both casts cut off fractions, so 75.9 seconds give 1 minute and 15 seconds, "1:15".
 */
#include "shared/utils/duration_formatter.h"

namespace tavirol::DurationFormatter {

QString format(std::chrono::microseconds duration) {
    const auto totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    // Adding 60 keeps the result within 0 to 59 for negative totals too: -5 gives 55.
    const auto seconds = ((totalSeconds % 60) + 60) % 60;
    return QString::number(minutes) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

}  // namespace tavirol::DurationFormatter
