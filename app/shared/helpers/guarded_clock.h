#pragma once
// The clock as the functions QML calls read it: a clock that cannot be read (not bound, or
// failing) is logged with its key and the system's time stands in, so the view still shows
// the present.
#include "base/time/clock.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

inline Instant guardedNow(const DevLogger& log) {
    return guarded(log, QStringLiteral("Reading the clock"), [] { return clockPod().now(); }, SystemClock().now());
}

}  // namespace tavirol
