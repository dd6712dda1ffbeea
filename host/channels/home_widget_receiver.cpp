/*
 * Serves the application's home-widget calls on the desktop by exchanging files with a separate
 * widget program and by starting that program. The payload goes into a shared JSON file under a
 * lock, while lock files and a mark in the same folder tell whether a widget shows and whether it
 * opened the application. It can also play the guide's steps in a small window, which lives as
 * long as the QML engine kept for it. The host's channel ends are created here as well and looked
 * up by channel name.
 */
#include "home_widget_receiver.h"

#include "app_shortcuts_receiver.h"
#include "desktop_entry.h"
#include "services/logger/logger_service.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include "shared/utils/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#ifndef TAVIROL_APP_GROUP_ID
#define TAVIROL_APP_GROUP_ID "group.com.tavirol.application"
#endif

namespace tavirol::host {

namespace {

// tryLock blocks the calling thread for up to this long.
constexpr int kLockWaitMs = 5000;

// The window has no frame to drag it by, so the DragHandler asks the window system to move it; its
// null target keeps the handler from moving an item itself. videoSource is given from outside when
// the engine loads this.
QByteArray stepsVideoQml() {
    return QByteArrayLiteral(R"(
import QtQuick
import QtMultimedia
Window {
    id: root
    property url videoSource
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool
    width: 200; height: 300
    x: Screen.width - width - 24; y: 24
    color: "black"
    visible: true
    MediaPlayer {
        id: player
        source: root.videoSource
        videoOutput: output
        loops: MediaPlayer.Infinite
        Component.onCompleted: play()
    }
    VideoOutput { id: output; anchors.fill: parent }
    DragHandler { target: null; onActiveChanged: if (active) root.startSystemMove() }
}
)");
}

// The permissions are set on each call, so a folder that already existed becomes owner-only too.
void makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path)) throw MethodChannelError(QStringLiteral("unavailable"), QStringLiteral("Cannot create ") + path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Signal 0 sends nothing and only tests that the process exists; EPERM means it exists but belongs
// to another user. Zero and negative ids are excluded because kill() reads them as process groups.
bool processRuns(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

// The parameter hides the function of the same name, hence the "host::" in front of the default.
HomeWidgetReceiver::HomeWidgetReceiver(QString groupFolder, QString bundleFolder, QString autostartFolder)
    : group_(std::move(groupFolder)),
      bundle_(std::move(bundleFolder)),
      autostart_(autostartFolder.isEmpty() ? host::autostartFolder() : std::move(autostartFolder)) {}

HomeWidgetReceiver::~HomeWidgetReceiver() = default;

QString HomeWidgetReceiver::groupFolderFromEnvironment() {
    const QString fromEnv = qEnvironmentVariable("TAVIROL_APP_GROUP_DIR");
    if (!fromEnv.isEmpty()) return QDir::cleanPath(fromEnv);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral(TAVIROL_APP_GROUP_ID));
}

// Reads the file, changes one key and writes it back, all under the lock, so that another writer
// that takes the same lock does not lose its keys in between.
void HomeWidgetReceiver::update(const QString& json) {
    makePrivateFolder(group_);
    const QDir group(group_);
    // Released by its destructor on every way out, the throws included.
    QLockFile lock(group.filePath(QStringLiteral("defaults.lock")));
    if (!lock.tryLock(kLockWaitMs)) throw MethodChannelError(QStringLiteral("busy"), QStringLiteral("defaults.json is locked"));
    const QString path = group.filePath(QStringLiteral("defaults.json"));
    // Stays an empty object when the file does not exist or does not hold a JSON object.
    Json defaults = Json::object();
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            throw MethodChannelError(QStringLiteral("io"), QStringLiteral("Cannot read ") + path);
        const QByteArray bytes = current.readAll();
        current.close();
        // With exceptions off, broken text gives a discarded value, which is not an object and so
        // takes the same path as a valid "[1]".
        Json read = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (read.is_object()) {
            defaults = std::move(read);
        } else {
            // Kept aside rather than lost; the widget reads a fresh file from now on.
            QFile::remove(path + QStringLiteral(".unreadable"));
            // QFile::copy does not overwrite, so the earlier copy has to be removed first.
            QFile::copy(path, path + QStringLiteral(".unreadable"));
        }
    }
    // The payload is stored as text inside the object, not as nested JSON: {"a":1} becomes
    // "{\"a\":1}", and a reader parses it a second time.
    defaults[kJsonKey.toStdString()] = json.toStdString();
    const std::string text = defaults.dump();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw MethodChannelError(QStringLiteral("io"), QStringLiteral("Cannot write ") + path);
    // Set before the commit, so the file already has these permissions when it appears under its
    // final name.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result is not looked at here because QSaveFile remembers a failed write and commit()
    // then returns false.
    out.write(text.data(), static_cast<qint64>(text.size()));
    if (!out.commit()) throw MethodChannelError(QStringLiteral("io"), QStringLiteral("Cannot write ") + path);
}

// Gives only the path; the pictures' folder itself is not created. The group folder is made first
// because canonicalFilePath() is empty for a path that does not exist.
std::optional<QString> HomeWidgetReceiver::pictureFolder() const {
    try {
        makePrivateFolder(group_);
    } catch (const MethodChannelError&) {
        return std::nullopt;
    }
    const QString canonical = QFileInfo(group_).canonicalFilePath();
    if (canonical.isEmpty()) return std::nullopt;
    return canonical + QStringLiteral("/home_widget_pictures");
}

// Looks for a lock file whose owner still runs. A file left by a window that crashed does not
// count once its process is gone.
bool HomeWidgetReceiver::isPlaced() const {
    const QDir placed(QDir(group_).filePath(QStringLiteral("placed")));
    if (!placed.exists()) return false;
    const QString host = QSysInfo::machineHostName();
    for (const QFileInfo& entry : placed.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink()) continue;
        QLockFile lock(entry.absoluteFilePath());
        qint64 pid = 0;
        QString lockHost;
        QString app;
        // Reads who holds the lock without trying to take it; a file that is not a readable lock
        // is passed over.
        if (!lock.getLockInfo(&pid, &lockHost, &app)) continue;
        // A process id means something only on its own machine. A lock without a host name is
        // taken as local.
        if (!lockHost.isEmpty() && lockHost != host) continue;
        if (processRuns(pid)) return true;
    }
    return false;
}

bool HomeWidgetReceiver::takeOpened() {
    // Removing the mark answers true exactly once per mark.
    return QFile::remove(QDir(group_).filePath(QStringLiteral("opened")));
}

// The canonical path drops the "../", so the autostart entry gets an absolute path that does not
// depend on the working folder.
std::optional<QString> HomeWidgetReceiver::widgetProgram() const {
    const QDir bundle(bundle_);
    for (const QString& candidate : {bundle.filePath(QStringLiteral("TavirolWidgetExtension")),
                                     bundle.filePath(QStringLiteral("../widget_extension/TavirolWidgetExtension"))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.canonicalFilePath();
    }
    return std::nullopt;
}

QString HomeWidgetReceiver::autostartEntry() const { return autostart_ + QStringLiteral("/tavirol-widget.desktop"); }

// The autostart entry is written again even when a widget already shows, which brings its paths up
// to date. Failing to write it is only logged: the widget is placed for this session, so the
// answer stays true.
bool HomeWidgetReceiver::requestPin() {
    static const DevLogger log(QStringLiteral("home_widget"));
    const std::optional<QString> program = widgetProgram();
    if (!program) {
        log.warning(QStringLiteral("The widget program is not beside the host: the guide shows"));
        return false;
    }
    // Used both for the start now and for the autostart entry, so the next login opens the widget
    // on the same group folder.
    const QStringList arguments{QStringLiteral("--group"), group_, QStringLiteral("--show"), QStringLiteral("medium")};
    if (!isPlaced()) {
        makePrivateFolder(group_);
        // The program and its arguments, no shell.
        if (!QProcess::startDetached(*program, arguments)) {
            log.error(QStringLiteral("Starting the widget window failed"), LogError(*program));
            return false;
        }
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tavirol widget\nExec=%1\n"
                                         "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                              .arg(desktopExecLine(*program, arguments));
    QString error;
    if (!writeDesktopEntry(autostartEntry(), entry, &error))
        log.warning(QStringLiteral("The widget's autostart entry was not written"), LogError(error));
    return true;
}

// These two platforms show no real window. The file check is for this one video; startStepsVideo()
// checks the asset it is given by itself.
bool HomeWidgetReceiver::stepsVideoSupported() const {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
    return QFileInfo(QDir(bundle_).filePath(QStringLiteral("assets/video/home_widget_steps_ios.mp4"))).isFile();
}

// Answers true or a text with the reason, so a caller must not take just any value for success.
// "unsupported" and "no_asset" leave a running video alone; "no_window" comes after the earlier
// one was stopped.
QVariant HomeWidgetReceiver::startStepsVideo(const QString& asset) {
    if (!stepsVideoSupported()) return QStringLiteral("unsupported");
    // The asset must name a file inside the host's assets.
    const QString assets = QFileInfo(QDir(bundle_).filePath(QStringLiteral("assets"))).canonicalFilePath();
    const QString file = QFileInfo(QDir(bundle_).filePath(asset)).canonicalFilePath();
    // Canonical paths have "..", and links resolved: "assets/../other.mp4" ends up outside and
    // gives "no_asset". The added slash keeps a sibling folder such as "assets2" from matching.
    if (assets.isEmpty() || file.isEmpty() || !file.startsWith(assets + QLatin1Char('/'))) return QStringLiteral("no_asset");
    stopStepsVideo();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    // Must come before loadData(), which creates the window and starts the player.
    engine->setInitialProperties({{QStringLiteral("videoSource"), QUrl::fromLocalFile(file)}});
    engine->loadData(stepsVideoQml());
    // Errors in the QML do not throw; they show as a missing root object.
    if (engine->rootObjects().isEmpty()) return QStringLiteral("no_window");
    video_ = std::move(engine);
    return true;
}

// The engine owns the window, so destroying it closes the video. Without a video this does
// nothing.
void HomeWidgetReceiver::stopStepsVideo() { video_.reset(); }

QCoro::Task<QVariant> HomeWidgetReceiver::onMethodCall(QString method, QVariant arguments) {
    if (method == QLatin1String("update")) {
        const QVariant json = arguments.toMap().value(QStringLiteral("json"));
        // toString() would turn a missing value into an empty text, and that would overwrite the
        // stored payload.
        if (json.typeId() != QMetaType::QString)
            throw MethodChannelError(QStringLiteral("bad_args"), QStringLiteral("\"json\" must be a text"));
        update(json.toString());
        co_return QVariant();
    }
    if (method == QLatin1String("pictureFolder")) {
        const auto folder = pictureFolder();
        // No folder is answered as null, not as an empty text.
        co_return folder ? QVariant(*folder) : QVariant();
    }
    if (method == QLatin1String("isPlaced")) co_return isPlaced();
    if (method == QLatin1String("takeOpened")) co_return takeOpened();
    if (method == QLatin1String("requestPin")) co_return requestPin();
    if (method == QLatin1String("stepsVideoSupported")) co_return stepsVideoSupported();
    if (method == QLatin1String("startStepsVideo"))
        co_return startStepsVideo(arguments.toMap().value(QStringLiteral("asset")).toString());
    if (method == QLatin1String("stopStepsVideo")) {
        stopStepsVideo();
        co_return QVariant();
    }
    throw MissingChannelImplementation(kChannel, method);
}

// The application object must exist already, since the program's path is asked from it. The
// shortcuts end does not listen yet: the owner calls listen() through appShortcuts().
HostChannelEnds::HostChannelEnds(QString bundleFolder, std::optional<QString> launchShortcut)
    : homeWidget_(std::make_shared<HomeWidgetReceiver>(HomeWidgetReceiver::groupFolderFromEnvironment(),
                                                       std::move(bundleFolder))),
      appShortcuts_(std::make_shared<AppShortcutsReceiver>(
          QCoreApplication::applicationFilePath(),
          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), std::move(launchShortcut))) {}

// Null tells the caller that this host has no end for the channel.
std::shared_ptr<NativeChannelEnd> HostChannelEnds::endOf(const QString& channel) const {
    if (channel == HomeWidgetReceiver::kChannel) return homeWidget_;
    if (channel == AppShortcutsReceiver::kChannel) return appShortcuts_;
    return nullptr;
}

}  // namespace tavirol::host
