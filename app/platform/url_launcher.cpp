/*
 * Screens an address by its scheme before handing it to the desktop's handler: mailto needs a
 * non-empty path, so a bare "mailto:" is refused, while http and https need a host.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace tavirol {

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url) {
    if (!canLaunch(url)) return false;
    return QDesktopServices::openUrl(url);
}

const Pod<UrlLauncher> urlLauncherPod;

}  // namespace tavirol
