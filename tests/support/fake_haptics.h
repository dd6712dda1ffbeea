#pragma once
// Haptics that record each call by name.
#include "platform/haptics.h"

#include <QStringList>

namespace tavirol::test {

class FakeHaptics final : public Haptics {
public:
    QStringList calls;
    void lightImpact() override { calls << QStringLiteral("light"); }
    void mediumImpact() override { calls << QStringLiteral("medium"); }
    void heavyImpact() override { calls << QStringLiteral("heavy"); }
    void selectionClick() override { calls << QStringLiteral("selection"); }
};

}  // namespace tavirol::test
