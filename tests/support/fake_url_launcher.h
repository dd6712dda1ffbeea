#pragma once
// An outside-link opener that decides like the desktop one and records what it opened,
// without opening anything.
#include "platform/url_launcher.h"

#include <QList>

namespace tavirol::test {

class FakeUrlLauncher final : public UrlLauncher {
public:
    QList<QUrl> launched;
    bool canLaunch(const QUrl& url) const override { return DesktopUrlLauncher().canLaunch(url); }
    bool launch(const QUrl& url) override {
        if (!canLaunch(url)) return false;
        launched << url;
        return true;
    }
};

}  // namespace tavirol::test
