#pragma once
// The compact-screen test and the paddings derived from it. Computed once, on first use,
// from the first window (or the primary screen when there is no window yet): a logical
// height under 670 is compact. Fixed for the life of the process: deviceSizePod().
#include "base/di/pod.h"

#include <mutex>
#include <optional>

namespace tavirol {

class DeviceSize {
public:
    // Without a value the flag is computed on first use; with one it is fixed (tests).
    explicit DeviceSize(std::optional<bool> compact = std::nullopt) : compact_(compact) {}

    bool isCompactDevice() const;
    double screenContentMainXPadding() const { return isCompactDevice() ? 24 : 32; }
    double screenContentMainBottomPadding() const { return isCompactDevice() ? 16 : 32; }
    double screenContentLargeBottomPadding() const { return isCompactDevice() ? 24 : 40; }
    double screenContentSmallBottomPadding() const { return isCompactDevice() ? 12 : 24; }
    double screenContentLearnedTermsActionsSeparatorHeight() const { return isCompactDevice() ? 12 : 16; }

    // The rule itself: strictly below 670 logical pixels.
    static bool isCompactHeight(double logicalHeight) { return logicalHeight < 670; }

private:
    mutable std::mutex mutex_;
    mutable std::optional<bool> compact_;
};

extern const Pod<DeviceSize> deviceSizePod;

}  // namespace tavirol
