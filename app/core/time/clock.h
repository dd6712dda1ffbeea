#pragma once
// The injected clock. Production code asks appClock() for the time; tests install a
// fake with setAppClock() and move it by hand.
#include "core/time/instant.h"

#include <memory>

namespace tavirol {

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() const override;
};

// A clock that stands still until told to move.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant::fromMicros(0)) : now_(start) {}
    Instant now() const override { return now_; }
    void set(Instant t) { now_ = t; }
    void advanceMicros(std::int64_t us) { now_ = now_.addMicros(us); }
    void advanceSeconds(std::int64_t s) { now_ = now_.addSeconds(s); }

private:
    Instant now_;
};

// The process-wide clock (the system clock unless replaced).
Clock& appClock();
// Replaces the process-wide clock; nullptr restores the system clock.
void setAppClock(std::shared_ptr<Clock> clock);

}  // namespace tavirol
