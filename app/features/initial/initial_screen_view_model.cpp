/*
 * Connects the item's window to the one-time initialisation. The frame signal and a direct call
 * both end in start(), whose flag lets one run through. That run is a free coroutine holding its
 * own logger and service, so it can go on after the view model is gone.
 */
#include "features/initial/initial_screen_view_model.h"

#include "features/initial/app_initialization_service.h"
#include "platform/launch_splash.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace tavirol {

InitialScreenViewModel::InitialScreenViewModel(QObject* parent) : QObject(parent) {}

void InitialScreenViewModel::startAfterFirstFrame(QQuickItem* item) {
    if (!item) return;
    auto connectTo = [this](QQuickWindow* window) {
        if (!window) return;
        // The handle exists only once connect() has returned, so the lambda shares a holder it can
        // disconnect through. A second frame may already be queued by then; started_ ignores it.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(window, &QQuickWindow::frameSwapped, this, [this, once] {
            disconnect(*once);
            start();
        }, Qt::QueuedConnection);
        // Requests a frame, so that an idle window also emits frameSwapped.
        window->update();
    };
    if (item->window()) connectTo(item->window());
    else connect(item, &QQuickItem::windowChanged, this, connectTo, Qt::SingleShotConnection);
}

void InitialScreenViewModel::animationLoaded() {
    QTimer::singleShot(0, [] {
        if (launchSplashPod.isBound()) launchSplashPod().remove();
    });
}

namespace {

QCoro::Task<void> initApp(DevLogger log) {
    auto service = appInitializationServicePod.get();
    bool failed = false;
    try {
        auto init = service->initializeApp();
        co_await init;
    } catch (const std::exception& e) {
        log.error(QStringLiteral("❌ Failed to initialize app"), e);
        failed = true;
    }
    // co_await is not allowed inside a catch handler, so the flag carries the failure out here.
    if (failed) {
        auto redirect = service->redirectToAuthCheck();
        co_await redirect;
    }
}

}  // namespace

void InitialScreenViewModel::start() {
    if (started_) return;
    started_ = true;
    if (!appInitializationPortsPod.isBound()) {
        log_.info(QStringLiteral("No initialisation is wired in this program"));
        return;
    }
    auto run = initApp(log_);
}

}  // namespace tavirol
