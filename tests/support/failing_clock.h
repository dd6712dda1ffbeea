#pragma once
// A clock that cannot be read: now() throws an AppError with the key the test gives.
#include "base/errors/app_error.h"
#include "base/time/clock.h"

namespace tavirol::test {

class FailingClock final : public Clock {
public:
    explicit FailingClock(QString key) : key_(std::move(key)) {}
    Instant now() const override { throw AppError("the clock cannot be read", key_); }

private:
    QString key_;
};

}  // namespace tavirol::test
