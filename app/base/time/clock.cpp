/*
 * Reads the system clock in whole microseconds since the Unix epoch; defines the clock provider.
 */
#include "base/time/clock.h"

#include <chrono>

namespace tavirol {

Instant SystemClock::now() const {
    using namespace std::chrono;
    return Instant::fromMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

const Pod<Clock> clockPod;

}  // namespace tavirol
