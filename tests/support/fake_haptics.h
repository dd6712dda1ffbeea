#pragma once
// Haptics that record each call by name; can be told to fail every call.
#include "base/errors/app_error.h"
#include "platform/haptics.h"

#include <QStringList>

namespace tavirol::test {

class FakeHaptics final : public Haptics {
public:
    QStringList calls;
    // When set, every call throws an AppError with this key.
    QString failKey;
    void lightImpact() override { record(QStringLiteral("light")); }
    void mediumImpact() override { record(QStringLiteral("medium")); }
    void heavyImpact() override { record(QStringLiteral("heavy")); }
    void selectionClick() override { record(QStringLiteral("selection")); }

private:
    void record(const QString& name) {
        if (!failKey.isEmpty()) throw AppError("the haptics cannot be reached", failKey);
        calls << name;
    }
};

}  // namespace tavirol::test
