#pragma once
// What the host application hands to App: where its own data lives (environment file,
// translation tables, pictures, sounds and data files).
#include "platform/method_channel.h"

#include <QString>
#include <memory>
#include <optional>

namespace tavirol {

struct HostContext {
    // Folder of the host's assets: ".env", "translations/", "images/", ...
    QString assetsPath;
    // A link the host was started with ("--open-link URL"), handed to the link-attribution
    // service once the window shows.
    std::optional<QString> openLink;
    // Signs an anonymous user in at start when nobody is signed in ("--anonymous"), as the
    // welcome screen's start button does.
    bool signInAnonymously = false;
    // A notification tap the host was started with ("--open-notification ID[:ACTION]").
    std::optional<QString> openNotification;
    // The native ends of the named channels (host/channels/); none: every channel call
    // fails as unimplemented.
    std::shared_ptr<MethodChannelEnds> channelEnds;
    // The host's build number, shown next to its version; empty when the host has none.
    QString buildNumber;
};

}  // namespace tavirol
