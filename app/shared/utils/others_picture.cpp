/*
 * Decides by scheme and host alone whether a picture address may be loaded; nothing is fetched.
 */
#include "shared/utils/others_picture.h"

#include <QHostAddress>

namespace tavirol {

bool isLoadableOthersPicture(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = address.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

}  // namespace tavirol
