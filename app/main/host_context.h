#pragma once
// What the host application hands to App: where its own data lives (environment file,
// translation tables, pictures, sounds and data files).
#include <QString>

namespace tavirol {

struct HostContext {
    // Folder of the host's assets: ".env", "translations/", "images/", ...
    QString assetsPath;
};

}  // namespace tavirol
