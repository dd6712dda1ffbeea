#pragma once
// Reduced motion that a test switches by hand.
#include "platform/reduced_motion.h"

namespace tavirol::test {

class FakeReducedMotion final : public ReducedMotion {
    Q_OBJECT
public:
    explicit FakeReducedMotion(bool reduced = false) : reduced_(reduced) {}
    bool reduced() const override { return reduced_; }
    void set(bool reduced) {
        if (reduced == reduced_) return;
        reduced_ = reduced;
        emit changed(reduced);
    }

private:
    bool reduced_;
};

}  // namespace tavirol::test
