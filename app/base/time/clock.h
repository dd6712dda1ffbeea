#pragma once
// The injected clock. Production code asks clockPod() for the time; tests put a
// ManualClock in the provider and move it by hand.
#include "base/di/pod.h"
#include "base/time/instant.h"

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

// The application's clock; the composition root binds the system clock.
extern const Pod<Clock> clockPod;

}  // namespace tavirol
