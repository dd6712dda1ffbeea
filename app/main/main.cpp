#include "main/main.h"

#include "core/navigation/app_routes.h"
#include "core/theme/app_fonts.h"
#include "main/composition_root.h"
#include "main/image_cache_factory.h"
#include "main/startup_initialisations.h"
#include "platform/app_lifecycle.h"
#include "platform/host_assets.h"
#include "platform/launch_splash.h"
#include "platform/link_attribution.h"
#include "platform/system_chrome.h"
#include "services/isar/isar_service.h"
#include "services/logger/logger_service.h"
#include "services/logger/sensitive_encoder.h"
#include "shared/components/treats/treats_layer_images.h"

#include <QCoroFuture>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QtConcurrent/QtConcurrentRun>

extern void qml_register_types_Tavirol();

namespace tavirol {

QUrl rootViewUrl() { return QUrl(QStringLiteral("qrc:/Tavirol/main/RootView.qml")); }

void registerQmlModule() {
    static bool done = false;
    if (done) return;
    done = true;
    qml_register_types_Tavirol();
}

QCoro::Task<void> runApp(QQuickView& view, HostContext context) {
    // The log's masking patterns compile on a worker while the services are bound; the
    // first line logged takes them from there.
    QFuture<void> masking = QtConcurrent::run([] { prepareSensitiveMasking(); });
    composeServices(context);
    // The database opens on a worker from here; its initialisation below takes it over.
    isarServicePod().beginOpening();
    registerQmlModule();
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // Network pictures go through the disk cache; the engine does not own its factory.
    static ImageCacheNetworkFactory imageCache(ImageCacheNetworkFactory::defaultFolder());
    view.engine()->setNetworkAccessManagerFactory(&imageCache);
    installTreatsLayerImages(view.engine());

    // The launch splash stays until the initial screen's animation is on screen.
    launchSplashPod().preserve();
    DevLogger::root().empty();
    DevLogger::root().infoWithDelimiters(QStringLiteral("app starting"));
    systemChromePod().setStatusBarStyle(StatusBarStyle::dark);
    // The theme's typefaces ship with the host; registered on a worker while the
    // initialisations run, and before any text is laid out.
    const QString fontFolder = hostAssetsPod().path(QStringLiteral("fonts"));
    QFuture<FontRegistration> fonts = QtConcurrent::run([fontFolder] { return registerFontFolder(fontFolder); });
    // The root view's QML is read and compiled on the engine's loader thread meanwhile;
    // nothing of it is created before the initialisations end.
    auto* compiling = new QQmlComponent(view.engine(), rootViewUrl(), QQmlComponent::Asynchronous, &view);
    // So is the initial screen, which the root navigator loads by its address when the root
    // view is made: compiled here, it is not read and compiled on the interface thread then.
    auto* compilingInitial = new QQmlComponent(view.engine(), initialScreenUrl(), QQmlComponent::Asynchronous, &view);
    co_await runStartupInitialisations();
    co_await fonts;
    // The account layer's listener starts in the one-time initialisation of the initial
    // screen (with the host's anonymous sign-in, when asked, right after it).
    DevLogger::root().infoWithDelimiters(QStringLiteral("main started"));

    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // The lifecycle follows this window.
    if (auto* lifecycle = dynamic_cast<DesktopAppLifecycle*>(appLifecyclePod.get().get())) lifecycle->watch(&view);
    view.setSource(rootViewUrl());
    compiling->deleteLater();
    compilingInitial->deleteLater();
    // The start's link data (the host's link, or a start without one) once the window shows.
    if (auto* links = dynamic_cast<DesktopLinkAttribution*>(linkAttributionClientPod.get().get())) {
        QObject::connect(&view, &QQuickWindow::frameSwapped, links,
                         [links, link = context.openLink] { links->deliverStart(link); });
    }
    if (view.status() == QQuickView::Error) {
        for (const auto& e : view.errors()) DevLogger::root().error(QStringLiteral("root view: ") + e.toString());
    }
}

}  // namespace tavirol
