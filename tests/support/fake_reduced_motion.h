#pragma once
// Reduced motion that a test switches by hand, and one whose request cannot be read.
#include "base/errors/app_error.h"
#include "platform/reduced_motion.h"

#include <utility>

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

// A platform request that cannot be read: reading it throws an AppError with the key.
class UnreadableReducedMotion final : public ReducedMotion {
public:
    explicit UnreadableReducedMotion(QString key = AppError::kUnknownKey) : key_(std::move(key)) {}
    bool reduced() const override { throw AppError("the platform request cannot be read", key_); }

private:
    QString key_;
};

}  // namespace tavirol::test
