#pragma once
// The compact-screen test and the paddings derived from it. Computed once, on first use,
// from the first window (or the primary screen when there is no window yet): a logical
// height under 670 is compact. Fixed for the life of the process.
#include <optional>

namespace tavirol {

class DeviceSize {
public:
    static bool isCompactDevice();
    static double screenContentMainXPadding() { return isCompactDevice() ? 24 : 32; }
    static double screenContentMainBottomPadding() { return isCompactDevice() ? 16 : 32; }
    static double screenContentLargeBottomPadding() { return isCompactDevice() ? 24 : 40; }
    static double screenContentSmallBottomPadding() { return isCompactDevice() ? 12 : 24; }
    static double screenContentLearnedTermsActionsSeparatorHeight() { return isCompactDevice() ? 12 : 16; }

    // The rule itself: strictly below 670 logical pixels.
    static bool isCompactHeight(double logicalHeight) { return logicalHeight < 670; }
    // Fixes the flag (a value) or lets the next read compute it again (none); tests only.
    static void setCompactForTesting(std::optional<bool> compact);
};

}  // namespace tavirol
