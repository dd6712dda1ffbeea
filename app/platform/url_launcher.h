#pragma once
// Opening an address outside the application (the browser, the mail program).
#include "base/di/pod.h"

#include <QUrl>

namespace tavirol {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether the platform can open the address.
    virtual bool canLaunch(const QUrl& url) const = 0;
    // Opens it; false when it could not be opened.
    virtual bool launch(const QUrl& url) = 0;
};

// The desktop: only http, https and mailto addresses are opened, through the system's
// handler; anything else (files, scripts, other schemes) is refused.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;
};

extern const Pod<UrlLauncher> urlLauncherPod;

}  // namespace tavirol
