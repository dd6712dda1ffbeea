#pragma once
// Package information with a chosen installer store; can be told to fail.
#include "platform/package_info.h"

#include <stdexcept>

namespace tavirol::test {

class FakePackageInfoSource final : public PackageInfoSource {
public:
    PackageInfo info{QStringLiteral("tavirol"), QStringLiteral("com.tavirol.application"), QStringLiteral("1.0.0"),
                     QStringLiteral("1"), std::nullopt};
    bool fail = false;
    PackageInfo packageInfo() const override {
        if (fail) throw std::runtime_error("package information unavailable");
        return info;
    }
};

}  // namespace tavirol::test
