/*
 * Fills the package information from the values set on QCoreApplication and the build number given
 * to the constructor; installerStore stays unset.
 */
#include "platform/package_info.h"

#include <QCoreApplication>

namespace tavirol {

PackageInfo DesktopPackageInfoSource::packageInfo() const {
    PackageInfo info;
    info.appName = QCoreApplication::applicationName();
    // The domain "a.b" and the name "app" give "a.b.app"; without a domain the name stands alone,
    // with no leading dot.
    info.packageName = QCoreApplication::organizationDomain().isEmpty()
                           ? QCoreApplication::applicationName()
                           : QCoreApplication::organizationDomain() + QLatin1Char('.') +
                                 QCoreApplication::applicationName();
    info.version = QCoreApplication::applicationVersion();
    info.buildNumber = buildNumber_;
    return info;
}

const Pod<PackageInfoSource> packageInfoSourcePod;

}  // namespace tavirol
