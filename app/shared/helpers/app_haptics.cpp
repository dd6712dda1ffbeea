/*
 * Plays haptic feedback through the platform service when the vibration switch is on. The single
 * impacts look up switch and service on each call and finish without suspending, so a flipped
 * switch counts from the next call. Only error() waits between two impacts.
 */
#include "shared/helpers/app_haptics.h"

#include "platform/haptics.h"
#include "shared/stores/feedback_switches.h"

#include <QCoroTimer>
#include <QTimer>

namespace tavirol {

namespace {
bool vibrationOn() { return vibrationOnPod().get(); }
}  // namespace

QCoro::Task<void> AppHaptics::lightImpact() {
    if (vibrationOn()) hapticsPod().lightImpact();
    co_return;
}

QCoro::Task<void> AppHaptics::mediumImpact() {
    if (vibrationOn()) hapticsPod().mediumImpact();
    co_return;
}

QCoro::Task<void> AppHaptics::heavyImpact() {
    if (vibrationOn()) hapticsPod().heavyImpact();
    co_return;
}

QCoro::Task<void> AppHaptics::selectionClick() {
    if (vibrationOn()) hapticsPod().selectionClick();
    co_return;
}

QCoro::Task<void> AppHaptics::error() {
    if (!vibrationOn()) co_return;
    // Kept across the pause: the providers may be reset while this waits.
    const auto haptics = hapticsPod.get();
    const auto switchStore = vibrationOnPod.get();
    haptics->mediumImpact();
    QTimer pause;
    pause.setSingleShot(true);
    // The pause length is read before the suspension; afterwards only locals are used, so resuming
    // does not touch this object.
    pause.start(errorPause_);
    co_await pause;
    if (switchStore->get()) haptics->mediumImpact();
}

const Pod<AppHaptics> appHapticsPod([] { return std::make_shared<AppHaptics>(); });

}  // namespace tavirol
