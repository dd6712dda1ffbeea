#pragma once
// One-shot timers that restart on every call: the pause after the last keystroke before a
// lookup starts, and the like. Production code gets QTimer-based ones from
// debounceTimersPod; tests put ManualDebounceTimers there and move time by hand.
#include "base/di/pod.h"

#include <functional>
#include <memory>

namespace tavirol {

class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;
    // Cancels a pending call and calls `fire` once after `ms` milliseconds.
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;
};

class DebounceTimers {
public:
    virtual ~DebounceTimers() = default;
    // A timer of the calling thread; destroying it cancels its pending call.
    virtual std::unique_ptr<DebounceTimer> create() = 0;
};

class QtDebounceTimers final : public DebounceTimers {
public:
    std::unique_ptr<DebounceTimer> create() override;
};

extern const Pod<DebounceTimers> debounceTimersPod;

}  // namespace tavirol
