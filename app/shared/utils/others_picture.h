#pragma once
// Pictures that come from other users (deck covers, owners' avatars) may only be fetched
// from the web: https, or plain http to this machine (the local backend). File, resource
// and data addresses would read what is on this device, and are refused.
#include <QUrl>

namespace tavirol {

bool isLoadableOthersPicture(const QUrl& address);

}  // namespace tavirol
