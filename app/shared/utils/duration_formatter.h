#pragma once
// Durations as "minutes:seconds" ("0:00", "1:15", "62:05").
#include <QString>
#include <chrono>

namespace tavirol::DurationFormatter {

// Whole minutes (truncated, not limited to 59), ":", and the remaining whole seconds as
// two digits.
QString format(std::chrono::microseconds duration);

}  // namespace tavirol::DurationFormatter
