#pragma once
// Whether the platform asks for reduced motion. Animated illustrations stop their clocks
// and count-ups jump to their end while it is on. The desktop has no system setting for
// it: it is a preference of the application, off unless set.
#include "base/di/pod.h"

#include <QObject>

namespace tavirol {

class ReducedMotion : public QObject {
    Q_OBJECT
public:
    virtual bool reduced() const = 0;

signals:
    void changed(bool reduced);
};

class DesktopReducedMotion final : public ReducedMotion {
    Q_OBJECT
public:
    static constexpr const char* kPreferenceKey = "reduce_motion";
    bool reduced() const override;
    // Stores the preference and tells the listeners.
    void setReduced(bool reduced);
};

// Bound by the composition root.
extern const Pod<ReducedMotion> reducedMotionPod;

}  // namespace tavirol
