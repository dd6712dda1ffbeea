#pragma once
// The application's lifecycle as a phone reports it: detached, resumed, inactive, hidden,
// paused (indexes 0 to 4). The root view follows it to pause and resume background work.
//
// The desktop maps its window onto it: minimising (or hiding) the window reports hidden and
// then paused; showing it again reports resumed; losing the focus reports inactive and
// getting it back resumed; quitting reports detached.
#include "base/di/pod.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QWindow;

namespace tavirol {

enum class AppLifecycleState { detached = 0, resumed = 1, inactive = 2, hidden = 3, paused = 4 };

QString toString(AppLifecycleState state);

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    ~AppLifecycle() override = default;
    // The last state reported (resumed before anything happened).
    virtual AppLifecycleState state() const = 0;

signals:
    void stateChanged(tavirol::AppLifecycleState state);
};

// What the desktop window did, as the desktop lifecycle reads it.
enum class DesktopWindowEvent { minimised, shown, focusLost, focusGained, quit };

// The lifecycle states a window event reports, given the state reported last. Pure; the
// desktop lifecycle emits them in order.
std::vector<AppLifecycleState> lifecycleStepsFor(AppLifecycleState current, DesktopWindowEvent event);

class DesktopAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    DesktopAppLifecycle();
    AppLifecycleState state() const override { return state_; }
    // Follows the window's visibility and the application's focus and end.
    void watch(QWindow* window);
    // Applies one window event (also what watch() feeds).
    void handle(DesktopWindowEvent event);

private:
    AppLifecycleState state_ = AppLifecycleState::resumed;
    QPointer<QWindow> window_;
};

extern const Pod<AppLifecycle> appLifecyclePod;

}  // namespace tavirol
