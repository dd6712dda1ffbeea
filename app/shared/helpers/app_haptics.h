#pragma once
// Haptic feedback that honours the user's vibration switch: every call does nothing while
// `vibrationOn` is off. `error` is a medium impact, a pause, and a second medium impact
// only if the switch is still on by then.
#include "base/di/pod.h"

#include <QCoroTask>
#include <chrono>

namespace tavirol {

class AppHaptics {
public:
    static constexpr std::chrono::milliseconds kErrorPause{120};
    explicit AppHaptics(std::chrono::milliseconds errorPause = kErrorPause) : errorPause_(errorPause) {}

    QCoro::Task<void> lightImpact();
    QCoro::Task<void> mediumImpact();
    QCoro::Task<void> heavyImpact();
    QCoro::Task<void> selectionClick();
    QCoro::Task<void> error();

private:
    std::chrono::milliseconds errorPause_;
};

extern const Pod<AppHaptics> appHapticsPod;

}  // namespace tavirol
