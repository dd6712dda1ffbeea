/*
 * Carries quick actions, links and notification taps from a later start of the host to the one
 * already running, and writes the launcher entry that offers them. The later start turns its
 * request into one line of text and sends it over a local socket; the running host parses the
 * line, keeps a shortcut for the application to fetch, and passes the request to the sink. The
 * application hears "changed" and then calls "take", which empties the slot. The sink should be
 * set before hand-overs arrive, because only a shortcut is kept without one.
 */
#include "app_shortcuts_receiver.h"

#include "desktop_entry.h"

#include "services/logger/logger_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QStandardPaths>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace tavirol::host {

namespace {

const DevLogger& shortcutsLog() {
    static const DevLogger log(QStringLiteral("app-shortcuts"));
    return log;
}

// Applies separately to connecting, writing and waiting for the close, so one hand-over can block
// its caller for about 6 seconds in all.
constexpr int kHandOverMs = 2000;
// The longest line a hand-over may send (a link with its query).
constexpr qint64 kLineLimit = 8192;

QString entryValue(QString text) { return desktopEntryValue(std::move(text)); }
QString execArgument(QString program) { return desktopExecArgument(std::move(program)); }

// Eighteen digits at most keep the number within a signed 64-bit integer. "42" and "42:done"
// match; "42:" does not, since the colon needs an action after it.
bool isNotificationOption(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,18}(:[A-Za-z0-9_]+)?$"));
    return pattern.match(text).hasMatch();
}

// A link handed over: one line that parses as an absolute URL.
bool isLink(const QString& text) {
    // A line break would end the message early, as the protocol is one line per hand-over.
    if (text.isEmpty() || text.size() > kLineLimit || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return false;
    // A relative address such as "page/1" can be a valid QUrl, so the scheme is asked for
    // separately.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

}  // namespace

AppShortcutsReceiver::AppShortcutsReceiver(QString program, QString dataHome, std::optional<QString> launchShortcut,
                                           QString serverName)
    : program_(std::move(program)),
      dataHome_(std::move(dataHome)),
      launch_(std::move(launchShortcut)),
      serverName_(std::move(serverName)) {}

AppShortcutsReceiver::~AppShortcutsReceiver() = default;

// Guards both the received lines and the menu items. A type is sent bare and is written unescaped
// into group names and Exec lines, so a new one must be a plain word other than "raise".
bool AppShortcutsReceiver::isKnownType(const QString& type) {
    return type == QLatin1String("lesson") || type == QLatin1String("add_word") || type == QLatin1String("add_word_photo");
}

// Both hosts must work out the same name, so the application and organization names, which are
// part of this folder, have to be set before the call. The hash is cut to 16 hex digits, which
// keeps the socket name short and free of slashes.
QString AppShortcutsReceiver::defaultServerName() {
    // One per data folder: hosts of one user with other homes do not meet.
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toUtf8();
    return QStringLiteral("tavirol-shortcuts-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
}

// The inverse of parse(): the prefixes, with their trailing space, must stay the same in both.
QString AppShortcutsReceiver::HandOver::line() const {
    switch (kind) {
    case Kind::raise: return QStringLiteral("raise");
    case Kind::shortcut: return value;
    case Kind::link: return QStringLiteral("link ") + value;
    case Kind::notification: return QStringLiteral("notification ") + value;
    }
    return QStringLiteral("raise");
}

// The value is checked again on the receiving side, whatever the sender did. "link " is 5
// characters and "notification " 13, hence the offsets: "notification 7:done" gives the value
// "7:done".
std::optional<AppShortcutsReceiver::HandOver> AppShortcutsReceiver::HandOver::parse(const QString& line) {
    if (line == QLatin1String("raise")) return HandOver{Kind::raise, {}};
    if (isKnownType(line)) return HandOver{Kind::shortcut, line};
    if (line.startsWith(QLatin1String("link "))) {
        const QString link = line.mid(5);
        if (isLink(link)) return HandOver{Kind::link, link};
        return std::nullopt;
    }
    if (line.startsWith(QLatin1String("notification "))) {
        const QString option = line.mid(13);
        if (isNotificationOption(option)) return HandOver{Kind::notification, option};
    }
    return std::nullopt;
}

bool AppShortcutsReceiver::handOver(const QString& type, const QString& serverName) {
    return handOver(HandOver{HandOver::Kind::shortcut, type}, serverName);
}

// True means the line was written, not that it was accepted: the running host may still ignore it
// as unknown, and the sender does not learn of that.
bool AppShortcutsReceiver::handOver(const HandOver& handOver, const QString& serverName) {
    const QByteArray line = handOver.line().toUtf8();
    // Stopping one byte below the limit leaves room for the closing line break: 8191 bytes and the
    // break make 8192.
    if (line.contains('\n') || line.size() >= kLineLimit) return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kHandOverMs)) return false;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(kHandOverMs)) return false;
    // The running host closes the connection once it has the type.
    socket.waitForDisconnected(kHandOverMs);
    return true;
}

// Connections are served from the event loop, so nothing is received until it runs.
bool AppShortcutsReceiver::listen() {
    server_ = new QLocalServer(this);
    // Takes effect when listening starts, so it must come first. It limits the socket to processes
    // of the same user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // A name left behind by a host that ended: free it when nobody answers there.
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(200)) return false;
        // Reached only when the probe got no answer, so the name of a host that still answers is
        // not taken away.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // Data can arrive in pieces; an unfinished line stays in the socket's buffer until
                // the next readyRead.
                if (!socket->canReadLine()) {
                    // A line longer than any hand-over is not one.
                    if (socket->bytesAvailable() > kLineLimit) socket->disconnectFromServer();
                    return;
                }
                const QString line = QString::fromUtf8(socket->readLine(kLineLimit + 1)).trimmed();
                // Closed before the line is acted on, so the later start, which waits for this,
                // can end without waiting for the work in receive().
                socket->disconnectFromServer();
                receive(line);
            });
        }
    });
    return true;
}

void AppShortcutsReceiver::receive(const QString& line) {
    const std::optional<HandOver> handOver = HandOver::parse(line);
    if (!handOver) {
        shortcutsLog().warning(QStringLiteral("Ignored an unknown hand-over from a later start"));
        return;
    }
    // Stored before the sink and "changed" run, so a "take" that they cause finds it. There is one
    // slot: "lesson" followed by "add_word" before any "take" leaves only "add_word".
    if (handOver->kind == HandOver::Kind::shortcut) running_ = handOver->value;
    if (sink_) sink_(*handOver);
    // Before attach() there is nobody to tell; the type simply waits for "take".
    if (handOver->kind != HandOver::Kind::shortcut || !callApplication_) return;
    // The handler is a parameter, not a capture: parameters live in the coroutine's frame, while
    // captures would be gone with this temporary lambda at the first suspension. Nobody awaits the
    // task, so a failure is logged inside it.
    auto calling = [](MethodChannel::Handler call) -> QCoro::Task<void> {
        try {
            auto changed = call(QStringLiteral("changed"), QVariant());
            co_await changed;
        } catch (const std::exception& e) {
            shortcutsLog().error(QStringLiteral("Telling the application of a shortcut failed"), LogError(e));
        }
    }(callApplication_);
    (void)calling;
}

QString AppShortcutsReceiver::desktopFile() const { return dataHome_ + QStringLiteral("/applications/tavirol.desktop"); }

// Items of unknown type are left out, so an empty or wholly unknown list still writes the entry,
// without actions. Failures to write are thrown as "io" errors.
void AppShortcutsReceiver::writeMenu(const QVariantList& items) {
    QStringList ids;
    QString actions;
    for (const QVariant& item : items) {
        const QVariantMap m = item.toMap();
        const QString type = m.value(QStringLiteral("type")).toString();
        if (!isKnownType(type)) continue;
        ids << type;
        // One arg() call with all three values fills the places in a single pass, so a title that
        // contains "%3" is not filled in again.
        actions += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=%3 --shortcut %1\n")
                       .arg(type, entryValue(m.value(QStringLiteral("title")).toString()), execArgument(program_));
    }
    // The entry opens the application's links too: "tavirol://..." starts (or reaches) the
    // host with "--open-link URL"; a launch without one leaves a bare "--open-link", which
    // the host ignores.
    QString text = QStringLiteral(
                       "[Desktop Entry]\nType=Application\nName=Tavirol\nExec=%1 --open-link %u\nTerminal=false\n"
                       "MimeType=x-scheme-handler/tavirol;\n")
                       .arg(execArgument(program_));
    // This key belongs to the [Desktop Entry] group, so it must be added before the action groups.
    // Two items give "Actions=lesson;add_word;", each name matching a group below.
    if (!ids.isEmpty()) text += QStringLiteral("Actions=") + ids.join(QLatin1Char(';')) + QStringLiteral(";\n");
    text += actions;
    const QString path = desktopFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw MethodChannelError(QStringLiteral("io"), QStringLiteral("Cannot make the folder of ") + path);
    QSaveFile file(path);
    const QByteArray data = text.toUtf8();
    // The file replaces the old one only at commit, so a launcher reads either the old entry or
    // the whole new one.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw MethodChannelError(QStringLiteral("io"), file.errorString());
    // Comes after the commit because the setter refers to the file by name. The flag is set before
    // the call, so a setter that fails is not tried again in this run.
    if (!defaultHandlerSet_ && setDefaultHandler_) {
        defaultHandlerSet_ = true;
        setDefaultHandler_(QFileInfo(path).fileName());
    }
}

// The tool runs detached: its result is neither awaited nor checked.
void AppShortcutsReceiver::setDefaultHandlerWithXdgMime(const QString& desktopFileName) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        shortcutsLog().warning(QStringLiteral("xdg-mime is missing: tavirol:// links do not open the application"));
        return;
    }
    // Arguments, not a command line: nothing here passes through a shell.
    QProcess::startDetached(xdgMime, {QStringLiteral("default"), desktopFileName, QStringLiteral("x-scheme-handler/tavirol")});
}

// The host's own start comes first. Started with "lesson" and later handed "add_word", it answers
// "lesson" from "launch", then "add_word" from "running", then null.
QVariant AppShortcutsReceiver::take() {
    const auto answer = [](const QString& type, const char* source) {
        return QVariant(QVariantMap{{QStringLiteral("action"), type}, {QStringLiteral("source"), QString::fromLatin1(source)}});
    };
    if (launch_) {
        const QString type = *launch_;
        launch_.reset();
        return answer(type, "launch");
    }
    if (running_) {
        const QString type = *running_;
        running_.reset();
        return answer(type, "running");
    }
    return {};
}

QCoro::Task<QVariant> AppShortcutsReceiver::onMethodCall(QString method, QVariant arguments) {
    if (method == QLatin1String("setMenu")) {
        // Missing or mistyped arguments turn into an empty list here, which writes the entry
        // without actions.
        writeMenu(arguments.toMap().value(QStringLiteral("items")).toList());
        co_return QVariant();
    }
    if (method == QLatin1String("take")) co_return take();
    if (method == QLatin1String("noteLessonDone")) co_return QVariant();
    throw MissingChannelImplementation(kChannel, method);
}

}  // namespace tavirol::host
