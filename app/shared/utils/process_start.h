#pragma once
// The time since this process was started, for start-up reports.
#include <optional>

namespace tavirol {

// Milliseconds since the kernel created this process, so that loading the program and its
// libraries counts. The kernel keeps the start in clock ticks (10 ms on most systems),
// truncated: the figure may be up to one tick too high. None where /proc is not readable.
std::optional<double> millisecondsSinceProcessStart();

}  // namespace tavirol
