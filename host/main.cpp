// The desktop host of Tavirol: it opens the window, carries the host's own data (the
// environment file, translation tables, assets) and runs App's entry point.
//
//   tavirol [--screenshot FILE] [--quit-after-ms N] [--open-link URL] [--anonymous]
//           [--startup-report [--startup-report-item NAME]] [--open-notification ID[:ACTION]]
//           [--shortcut TYPE] [--reminders-agent]
//
// One host runs per data folder: a start while one runs hands its --open-link,
// --open-notification or --shortcut (lesson, add_word, add_word_photo) to it, raises its
// window and ends with 0. "--reminders-agent" runs the window-less reminders agent
// (app/platform/reminder_agent.h) instead of the window.
#include "app_shortcuts_receiver.h"
#include "desktop_entry.h"
#include "home_widget_receiver.h"
#include "base/time/clock.h"
#include "main/main.h"
#include "platform/desktop_local_notifications.h"
#include "platform/link_attribution.h"
#include "platform/reminder_agent.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/utils/process_start.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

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
#include <cstring>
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

void setApplicationNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tavirol"));
    QCoreApplication::setApplicationName(QStringLiteral("tavirol"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVIROL_VERSION));
}

QString notificationsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/notifications");
}

QString agentLockFile() { return notificationsFolder() + QStringLiteral("/agent.lock"); }

bool hostRuns() {
    QLocalSocket probe;
    probe.connectToServer(tavirol::host::AppShortcutsReceiver::defaultServerName());
    return probe.waitForConnected(500);
}

// The reminders agent: shows what falls due while no window runs; ends when nothing waits.
int runRemindersAgent(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setApplicationNames();
    if (!QDir().mkpath(notificationsFolder())) return 1;
    QLockFile lock(agentLockFile());
    lock.setStaleLockTime(0);
    // One agent per data folder.
    if (!lock.tryLock(0)) return 0;
    // The notification server's time-out is counted on the clock.
    tavirol::clockPod.bind([] { return std::make_shared<tavirol::SystemClock>(); });
    tavirol::ReminderAgent agent({notificationsFolder(), tavirol::makeSessionBusPresenter(),
                                  [] { return QDateTime::currentDateTime(); }, hostRuns,
                                  [](const QStringList& arguments) {
                                      // The program and its arguments, no shell.
                                      QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
                                  }});
    QObject::connect(&agent, &tavirol::ReminderAgent::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    agent.start();
    return app.exec();
}

bool agentRuns() {
    QLockFile lock(agentLockFile());
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return true;
}

// The session starts the agent at login; it is written at every start of the window.
void writeAgentAutostart() {
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tavirol reminders\nExec=%1\n"
                                         "Terminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n")
                              .arg(tavirol::host::desktopExecLine(QCoreApplication::applicationFilePath(),
                                                                  {QStringLiteral("--reminders-agent")}));
    QString error;
    if (!tavirol::host::writeDesktopEntry(tavirol::host::autostartFolder() + QStringLiteral("/tavirol-reminders.desktop"),
                                          entry, &error))
        std::fprintf(stderr, "the reminders' autostart entry was not written: %s\n", qPrintable(error));
}

// When the window ends with reminders still to come, the agent takes over at once.
void startAgentWhenRemindersWait() {
    QFile file(notificationsFolder() + QStringLiteral("/schedule.json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonObject schedule = QJsonDocument::fromJson(file.readAll()).object();
    if (schedule.value(QStringLiteral("pending")).toArray().isEmpty() || agentRuns()) return;
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("--reminders-agent")});
}

// A tap on the widget window opens "tavirol://", which reaches the running host as a
// hand-over: the application counts the widget's "opened" mark as it does on coming back.
QCoro::Task<void> countWidgetOpen() {
    try {
        auto counting = tavirol::homeWidgetServiceProvider().countOpenedFromWidget();
        co_await std::move(counting);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the widget's tap was not counted: %s\n", e.what());
    }
}

// A launcher that starts "tavirol --open-link %u" without a link leaves a bare option.
void dropBareOpenLink(int& argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[argc - 1], "--open-link") == 0) argv[--argc] = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--reminders-agent") == 0) return runRemindersAgent(argc, argv);
    dropBareOpenLink(argc, argv);
    // Sounds play through the FFmpeg media backend: the same decoding on every machine.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    setApplicationNames();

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
    QCommandLineOption remindersAgent(QStringLiteral("reminders-agent"),
                                      QStringLiteral("Run without a window: show the reminders that fall due while the "
                                                     "application is closed."));
    parser.addOption(remindersAgent);
    parser.process(app);
    if (parser.isSet(openNotification) &&
        !QRegularExpression(QStringLiteral("^[0-9]{1,18}(:[A-Za-z0-9_]+)?$")).match(parser.value(openNotification)).hasMatch()) {
        std::fprintf(stderr, "--open-notification needs ID or ID:ACTION\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(openLink) &&
        (parser.value(openLink).contains(QLatin1Char('\n')) || parser.value(openLink).contains(QLatin1Char('\r')))) {
        std::fprintf(stderr, "--open-link needs one URL\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    std::optional<QString> shortcutType;
    if (parser.isSet(shortcut)) {
        shortcutType = parser.value(shortcut);
        if (!tavirol::host::AppShortcutsReceiver::isKnownType(*shortcutType)) {
            std::fprintf(stderr, "--shortcut needs lesson, add_word or add_word_photo\n%s", qPrintable(parser.helpText()));
            return 2;
        }
    }
    // A running host of the same data takes what this start brings (runs that only draw a
    // picture or measure the start keep to themselves).
    if (!parser.isSet(screenshot) && !parser.isSet(startupReport)) {
        using HandOver = tavirol::host::AppShortcutsReceiver::HandOver;
        HandOver handOver;
        if (parser.isSet(openLink))
            handOver = {HandOver::Kind::link, parser.value(openLink).trimmed()};
        else if (parser.isSet(openNotification))
            handOver = {HandOver::Kind::notification, parser.value(openNotification)};
        else if (shortcutType)
            handOver = {HandOver::Kind::shortcut, *shortcutType};
        if (tavirol::host::AppShortcutsReceiver::handOver(handOver)) return 0;
    }
    auto ends = std::make_shared<tavirol::host::HostChannelEnds>(QCoreApplication::applicationDirPath(), shortcutType);
    ends->appShortcuts().listen();
    ends->appShortcuts().setDefaultHandlerSetter(&tavirol::host::AppShortcutsReceiver::setDefaultHandlerWithXdgMime);
    writeAgentAutostart();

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
    // What a later start hands over: its window comes to the front, its link is one more
    // opened link, its tap one more tap.
    ends->appShortcuts().setHandOverSink([&view](const tavirol::host::AppShortcutsReceiver::HandOver& handOver) {
        using Kind = tavirol::host::AppShortcutsReceiver::HandOver::Kind;
        // Before the start has shown the window there is nothing to raise yet.
        if (view.isVisible() || view.windowState() & Qt::WindowMinimized) {
            view.showNormal();
            view.raise();
            view.requestActivate();
        }
        try {
            if (handOver.kind == Kind::link) {
                if (auto* links = dynamic_cast<tavirol::DesktopLinkAttribution*>(tavirol::linkAttributionClientPod.get().get()))
                    links->deliverOpened(handOver.value);
            } else if (handOver.kind == Kind::notification) {
                std::int64_t id = 0;
                std::optional<QString> action;
                auto* notifications =
                    dynamic_cast<tavirol::DesktopLocalNotifications*>(tavirol::localNotificationsPod.get().get());
                if (notifications && tavirol::DesktopLocalNotifications::parseOpenOption(handOver.value, &id, &action))
                    notifications->deliverTap(id, action);
            }
            if (handOver.kind == Kind::raise || handOver.kind == Kind::link) {
                auto counting = countWidgetOpen();
                (void)counting;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "a hand-over was not delivered: %s\n", e.what());
        }
    });
    auto task = start(view, screenshotFile, parser.isSet(quitAfter), parser.value(openLink), parser.isSet(anonymous),
                      reportItem, parser.value(openNotification), ends);
    const int code = app.exec();
    startAgentWhenRemindersWait();
    return code;
}
