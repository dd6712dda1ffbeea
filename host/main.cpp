// The desktop host of Tavirol: it opens the window, carries the host's own data (the
// environment file, translation tables, assets) and runs App's entry point.
//
//   tavirol [--screenshot FILE] [--quit-after-ms N] [--open-link URL] [--anonymous]
#include "main/main.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <cstdio>

namespace {

QCoro::Task<void> start(QQuickView& view, QString screenshot, QString openLink, bool anonymous) {
    tavirol::HostContext ctx;
    if (!openLink.isEmpty()) ctx.openLink = openLink;
    ctx.signInAnonymously = anonymous;
    ctx.assetsPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
    co_await tavirol::runApp(view, ctx);
    view.show();
    if (screenshot.isEmpty()) co_return;
    // Grab the window once its first frame has been drawn.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view, screenshot] {
        static bool taken = false;
        if (taken) return;
        taken = true;
        QTimer::singleShot(0, &view, [&view, screenshot] {
            const QImage image = view.grabWindow();
            const bool ok = !image.isNull() && image.save(screenshot, "PNG");
            if (!ok) std::fprintf(stderr, "could not write screenshot %s\n", qPrintable(screenshot));
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }, Qt::QueuedConnection);
    view.update();
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavirol"));
    QCoreApplication::setApplicationName(QStringLiteral("tavirol"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Write a PNG of the window after its first frame and exit."),
                                  QStringLiteral("FILE"));
    QCommandLineOption quitAfter(QStringLiteral("quit-after-ms"), QStringLiteral("Quit after N milliseconds."),
                                 QStringLiteral("N"));
    QCommandLineOption openLink(QStringLiteral("open-link"), QStringLiteral("Open the application with this link."),
                                QStringLiteral("URL"));
    parser.addOption(screenshot);
    parser.addOption(openLink);
    QCommandLineOption anonymous(QStringLiteral("anonymous"), QStringLiteral("Start with an anonymous user when nobody is signed in."));
    parser.addOption(anonymous);
    parser.addOption(quitAfter);
    parser.process(app);

    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        if (!ok || ms < 0) {
            std::fprintf(stderr, "--quit-after-ms needs a whole number of milliseconds\n");
            return 2;
        }
        QTimer::singleShot(ms, &app, &QCoreApplication::quit);
    }

    QQuickView view;
    view.setTitle(QStringLiteral("Tavirol"));
    view.resize(390, 844);
    auto task = start(view, parser.value(screenshot), parser.value(openLink), parser.isSet(anonymous));
    return app.exec();
}
