#pragma once
// The platform's haptic feedback. The desktop has no motor: its layer does nothing.
#include "base/di/pod.h"

namespace tavirol {

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
    virtual void heavyImpact() = 0;
    virtual void selectionClick() = 0;
};

class DesktopHaptics final : public Haptics {
public:
    void lightImpact() override {}
    void mediumImpact() override {}
    void heavyImpact() override {}
    void selectionClick() override {}
};

// Bound by the composition root.
extern const Pod<Haptics> hapticsPod;

}  // namespace tavirol
