// The desktop host of Tavirol: it opens the window, carries the host's own data (the
// environment file, translation tables, assets) and runs App's entry point.
//
//   tavirol [--screenshot FILE] [--quit-after-ms N] [--open-link URL] [--anonymous]
//           [--startup-report [--startup-report-item NAME]] [--open-notification ID[:ACTION]]
//           [--shortcut TYPE]
//
// With --shortcut (lesson, add_word, add_word_photo) a host that already runs takes the
// quick action and this one ends at once.
#include "app_shortcuts_receiver.h"
#include "home_widget_receiver.h"
#include "main/main.h"
#include "shared/utils/process_start.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QRegularExpression>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

bool holdsVisibleItem(const QQuickItem* item, const QString& objectName) {
    if (!item || !item->isVisible()) return false;
    if (item->objectName() == objectName) return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](const QQuickItem* child) { return holdsVisibleItem(child, objectName); });
}

// Prints "first_frame_ms=<N>" once a frame showing the item named `item` (the initial screen
// unless another is asked for) has been drawn, then exits 0 (1 when no such frame came within
// the time limit).
void reportFirstFrame(QQuickView& view, const QString& item) {
    auto done = std::make_shared<bool>(false);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view, done, item] {
        if (*done || !holdsVisibleItem(view.rootObject(), item)) return;
        *done = true;
        const std::optional<double> ms = tavirol::millisecondsSinceProcessStart();
        if (!ms) {
            std::fprintf(stderr, "the process start time is not readable\n");
            QCoreApplication::exit(1);
            return;
        }
        std::printf("first_frame_ms=%.0f\n", *ms);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(30'000, &view, [done, item] {
        if (*done) return;
        std::fprintf(stderr, "no frame showed %s\n", qPrintable(item));
        QCoreApplication::exit(1);
    });
}

// Writes the window's picture and exits (1 when it cannot be written).
void saveScreenshotAndExit(QQuickView& view, const QString& screenshot) {
    const QImage image = view.grabWindow();
    const bool ok = !image.isNull() && image.save(screenshot, "PNG");
    if (!ok) std::fprintf(stderr, "could not write screenshot %s\n", qPrintable(screenshot));
    QCoreApplication::exit(ok ? 0 : 1);
}

// `screenshot` is taken after the first frame unless `screenshotAtQuit`: then the quit timer
// takes it, so the picture shows the screen after its entry motion.
QCoro::Task<void> start(QQuickView& view, QString screenshot, bool screenshotAtQuit, QString openLink, bool anonymous,
                        std::optional<QString> startupReportItem, QString openNotification, std::shared_ptr<tavirol::host::HostChannelEnds> ends) {
    tavirol::HostContext ctx;
    if (!openLink.isEmpty()) ctx.openLink = openLink;
    if (!openNotification.isEmpty()) ctx.openNotification = openNotification;
    ctx.signInAnonymously = anonymous;
    ctx.assetsPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
    ctx.channelEnds = std::move(ends);
    ctx.buildNumber = QStringLiteral(TAVIROL_BUILD_NUMBER);
    if (startupReportItem) reportFirstFrame(view, *startupReportItem);
    co_await tavirol::runApp(view, ctx);
    view.show();
    if (screenshot.isEmpty() || screenshotAtQuit) co_return;
    // Grab the window once its first frame has been drawn.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view, screenshot] {
        static bool taken = false;
        if (taken) return;
        taken = true;
        QTimer::singleShot(0, &view, [&view, screenshot] { saveScreenshotAndExit(view, screenshot); });
    }, Qt::QueuedConnection);
    view.update();
}

}  // namespace

int main(int argc, char** argv) {
    // Sounds play through the FFmpeg media backend: the same decoding on every machine.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavirol"));
    QCoreApplication::setApplicationName(QStringLiteral("tavirol"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVIROL_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Write a PNG of the window after its first frame and exit; with "
                                                 "--quit-after-ms, when that time is up."),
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
    QCommandLineOption startupReport(
        QStringLiteral("startup-report"),
        QStringLiteral("Print first_frame_ms=<N>, the milliseconds from the process start to the initial screen's "
                       "first frame, and exit."));
    parser.addOption(startupReport);
    QCommandLineOption startupReportItem(
        QStringLiteral("startup-report-item"),
        QStringLiteral("With --startup-report, wait for a frame showing the item of this object name (for example "
                       "practiceCardStack, home's practice card) instead of the initial screen."),
        QStringLiteral("NAME"));
    parser.addOption(startupReportItem);
    QCommandLineOption openNotification(
        QStringLiteral("open-notification"),
        QStringLiteral("Start as if the notification ID (and its ACTION) had been tapped."), QStringLiteral("ID[:ACTION]"));
    parser.addOption(openNotification);
    QCommandLineOption shortcut(QStringLiteral("shortcut"),
                                QStringLiteral("Open with the quick action TYPE (lesson, add_word, add_word_photo)."),
                                QStringLiteral("TYPE"));
    parser.addOption(shortcut);
    parser.process(app);
    if (parser.isSet(openNotification) &&
        !QRegularExpression(QStringLiteral("^[0-9]{1,18}(:[A-Za-z0-9_]+)?$")).match(parser.value(openNotification)).hasMatch()) {
        std::fprintf(stderr, "--open-notification needs ID or ID:ACTION\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    std::optional<QString> shortcutType;
    if (parser.isSet(shortcut)) {
        shortcutType = parser.value(shortcut);
        if (!tavirol::host::AppShortcutsReceiver::isKnownType(*shortcutType)) {
            std::fprintf(stderr, "--shortcut needs lesson, add_word or add_word_photo\n%s", qPrintable(parser.helpText()));
            return 2;
        }
        // A running host takes it; this one is not needed then.
        if (tavirol::host::AppShortcutsReceiver::handOver(*shortcutType)) return 0;
    }
    auto ends = std::make_shared<tavirol::host::HostChannelEnds>(QCoreApplication::applicationDirPath(), shortcutType);
    ends->appShortcuts().listen();

    QQuickView view;
    view.setTitle(QStringLiteral("Tavirol"));
    view.resize(390, 844);
    const QString screenshotFile = parser.value(screenshot);
    if (parser.isSet(quitAfter)) {
        bool ok = false;
        const int ms = parser.value(quitAfter).toInt(&ok);
        if (!ok || ms < 0) {
            std::fprintf(stderr, "--quit-after-ms needs a whole number of milliseconds\n");
            return 2;
        }
        QTimer::singleShot(ms, &app, [&view, screenshotFile] {
            if (screenshotFile.isEmpty())
                QCoreApplication::quit();
            else
                saveScreenshotAndExit(view, screenshotFile);
        });
    }

    std::optional<QString> reportItem;
    if (parser.isSet(startupReport)) {
        reportItem = parser.isSet(startupReportItem) ? parser.value(startupReportItem) : QStringLiteral("initialScreen");
    }
    auto task = start(view, screenshotFile, parser.isSet(quitAfter), parser.value(openLink), parser.isSet(anonymous),
                      reportItem, parser.value(openNotification), ends);
    return app.exec();
}
