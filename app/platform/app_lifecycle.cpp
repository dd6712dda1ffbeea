/*
 * Turns window and application events into lifecycle states. Qt's signals become a
 * DesktopWindowEvent, lifecycleStepsFor() works out the steps from the last state, and handle()
 * stores and emits them in order. Focus is followed from construction, visibility once watch() has
 * been given a window.
 */
#include "platform/app_lifecycle.h"

#include <QGuiApplication>
#include <QWindow>

namespace tavirol {

const Pod<AppLifecycle> appLifecyclePod;

QString toString(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::detached: return QStringLiteral("detached");
        case AppLifecycleState::resumed: return QStringLiteral("resumed");
        case AppLifecycleState::inactive: return QStringLiteral("inactive");
        case AppLifecycleState::hidden: return QStringLiteral("hidden");
        case AppLifecycleState::paused: return QStringLiteral("paused");
    }
    return QStringLiteral("unknown");
}

// An empty result means the event changes nothing. For example, resumed with minimised gives
// hidden, paused; a focusGained then gives nothing, because only shown leads back from paused,
// straight to resumed.
std::vector<AppLifecycleState> lifecycleStepsFor(AppLifecycleState current, DesktopWindowEvent event) {
    using S = AppLifecycleState;
    if (current == S::detached) return {};  // nothing comes back from the end
    const bool away = current == S::hidden || current == S::paused;
    switch (event) {
        case DesktopWindowEvent::minimised:
            if (current == S::paused) return {};
            if (current == S::hidden) return {S::paused};
            return {S::hidden, S::paused};
        case DesktopWindowEvent::shown:
            // Visibility also changes when a visible window is maximised, say; that arrives as
            // shown too and must not report resumed again.
            return away ? std::vector<S>{S::resumed} : std::vector<S>{};
        case DesktopWindowEvent::focusLost:
            return current == S::resumed ? std::vector<S>{S::inactive} : std::vector<S>{};
        case DesktopWindowEvent::focusGained:
            return current == S::inactive ? std::vector<S>{S::resumed} : std::vector<S>{};
        case DesktopWindowEvent::quit:
            return {S::detached};
    }
    return {};
}

DesktopAppLifecycle::DesktopAppLifecycle() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // A minimised window is reported by its visibility; focus only moves between
            // resumed and inactive.
            if (window_ && window_->visibility() == QWindow::Minimized) return;
            if (s == Qt::ApplicationActive) handle(DesktopWindowEvent::focusGained);
            else if (s == Qt::ApplicationInactive) handle(DesktopWindowEvent::focusLost);
        });
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { handle(DesktopWindowEvent::quit); });
    }
}

void DesktopAppLifecycle::watch(QWindow* window) {
    // Drops the connections to the previous window, so that its events no longer reach this
    // object; passing null just stops the watching.
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (!window) return;
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        if (v == QWindow::Minimized || v == QWindow::Hidden) handle(DesktopWindowEvent::minimised);
        else handle(DesktopWindowEvent::shown);
    });
}

void DesktopAppLifecycle::handle(DesktopWindowEvent event) {
    // The steps are computed once, from the state before the event.
    for (AppLifecycleState s : lifecycleStepsFor(state_, event)) {
        // Stored before the signal goes out, so a listener that calls state() sees the state it is
        // being told about.
        state_ = s;
        emit stateChanged(s);
    }
}

}  // namespace tavirol
