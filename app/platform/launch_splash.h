#pragma once
// The launch splash: the cover the platform shows while the application starts. The entry
// point asks it to stay; the initial screen removes it once its loading animation is on
// screen. On the desktop it is a cover in the primary colour that the root view draws
// above everything while `isVisible()`.
#include "base/di/pod.h"

#include <QObject>

namespace tavirol {

class LaunchSplash : public QObject {
    Q_OBJECT
public:
    ~LaunchSplash() override = default;
    // Keeps the splash up until remove().
    virtual void preserve() = 0;
    virtual void remove() = 0;
    virtual bool isVisible() const = 0;

signals:
    void visibleChanged();
};

class DesktopLaunchSplash final : public LaunchSplash {
    Q_OBJECT
public:
    void preserve() override { set(true); }
    void remove() override { set(false); }
    bool isVisible() const override { return visible_; }

private:
    void set(bool v) {
        if (v == visible_) return;
        visible_ = v;
        emit visibleChanged();
    }
    bool visible_ = false;
};

extern const Pod<LaunchSplash> launchSplashPod;

}  // namespace tavirol
