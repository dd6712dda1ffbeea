#include "main/main.h"

#include "core/theme/app_fonts.h"
#include "main/composition_root.h"
#include "main/startup_initialisations.h"
#include "platform/host_assets.h"
#include "services/logger/logger_service.h"

#include <QQmlEngine>
#include <QQuickView>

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
    composeServices(context);
    registerQmlModule();
    view.engine()->addImportPath(QStringLiteral("qrc:/"));

    DevLogger::root().infoWithDelimiters(QStringLiteral("app starting"));
    // The theme's typefaces ship with the host; registered before any text is laid out.
    registerFontFolder(hostAssetsPod().path(QStringLiteral("fonts")));
    co_await runStartupInitialisations();
    DevLogger::root().infoWithDelimiters(QStringLiteral("main started"));

    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(rootViewUrl());
    if (view.status() == QQuickView::Error) {
        for (const auto& e : view.errors()) DevLogger::root().error(QStringLiteral("root view: ") + e.toString());
    }
}

}  // namespace tavirol
