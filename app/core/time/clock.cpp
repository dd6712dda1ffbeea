/*
 * Gives the time in microseconds since the epoch through one shared slot, a function-local static
 * so that it is built at first use, whatever the start-up order.
 */
#include "core/time/clock.h"

#include <chrono>

namespace tavirol {

Instant SystemClock::now() const {
    using namespace std::chrono;
    return Instant::fromMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

namespace {
std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> slot = std::make_shared<SystemClock>();
    return slot;
}
}  // namespace

Clock& appClock() { return *clockSlot(); }

void setAppClock(std::shared_ptr<Clock> clock) {
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace tavirol
