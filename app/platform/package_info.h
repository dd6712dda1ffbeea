#pragma once
// Device and package information: the application's name, version and the store that
// installed it. The desktop build is not installed through a store.
#include "base/di/pod.h"

#include <QString>
#include <optional>

namespace tavirol {

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    // The installer store's text; none when the platform gives none.
    std::optional<QString> installerStore;

    bool operator==(const PackageInfo&) const = default;
};

class PackageInfoSource {
public:
    virtual ~PackageInfoSource() = default;
    // Throws when the platform cannot give the information.
    virtual PackageInfo packageInfo() const = 0;
};

// Reads the application object's name and version and gives the host's build number; gives
// no installer store.
class DesktopPackageInfoSource final : public PackageInfoSource {
public:
    explicit DesktopPackageInfoSource(QString buildNumber = {}) : buildNumber_(std::move(buildNumber)) {}
    PackageInfo packageInfo() const override;

private:
    QString buildNumber_;
};

extern const Pod<PackageInfoSource> packageInfoSourcePod;

}  // namespace tavirol
