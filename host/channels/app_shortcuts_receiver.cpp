#include "app_shortcuts_receiver.h"

#include "services/logger/logger_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantMap>

namespace tavirol::host {

namespace {

const DevLogger& shortcutsLog() {
    static const DevLogger log(QStringLiteral("app-shortcuts"));
    return log;
}

constexpr int kHandOverMs = 2000;

// A value of a desktop entry: one line.
QString entryValue(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// The program as a quoted Exec argument.
QString execArgument(QString program) {
    for (const char* c : {"\\", "\"", "`", "$"}) program.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    return QLatin1Char('"') + program + QLatin1Char('"');
}

}  // namespace

AppShortcutsReceiver::AppShortcutsReceiver(QString program, QString dataHome, std::optional<QString> launchShortcut,
                                           QString serverName)
    : program_(std::move(program)),
      dataHome_(std::move(dataHome)),
      launch_(std::move(launchShortcut)),
      serverName_(std::move(serverName)) {}

AppShortcutsReceiver::~AppShortcutsReceiver() = default;

bool AppShortcutsReceiver::isKnownType(const QString& type) {
    return type == QLatin1String("lesson") || type == QLatin1String("add_word") || type == QLatin1String("add_word_photo");
}

QString AppShortcutsReceiver::defaultServerName() {
    // One per data folder: hosts of one user with other homes do not meet.
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toUtf8();
    return QStringLiteral("tavirol-shortcuts-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
}

bool AppShortcutsReceiver::handOver(const QString& type, const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kHandOverMs)) return false;
    socket.write(type.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kHandOverMs)) return false;
    // The running host closes the connection once it has the type.
    socket.waitForDisconnected(kHandOverMs);
    return true;
}

bool AppShortcutsReceiver::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // A name left behind by a host that ended: free it when nobody answers there.
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(200)) return false;
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) return;
                const QString type = QString::fromUtf8(socket->readLine(64)).trimmed();
                socket->disconnectFromServer();
                receive(type);
            });
        }
    });
    return true;
}

void AppShortcutsReceiver::receive(const QString& type) {
    if (!isKnownType(type)) {
        shortcutsLog().warning(QStringLiteral("Ignored an unknown shortcut handed over"));
        return;
    }
    running_ = type;
    if (!callApplication_) return;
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

void AppShortcutsReceiver::writeMenu(const QVariantList& items) {
    QStringList ids;
    QString actions;
    for (const QVariant& item : items) {
        const QVariantMap m = item.toMap();
        const QString type = m.value(QStringLiteral("type")).toString();
        if (!isKnownType(type)) continue;
        ids << type;
        actions += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=%3 --shortcut %1\n")
                       .arg(type, entryValue(m.value(QStringLiteral("title")).toString()), execArgument(program_));
    }
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Tavirol\nExec=%1\nTerminal=false\n")
                       .arg(execArgument(program_));
    if (!ids.isEmpty()) text += QStringLiteral("Actions=") + ids.join(QLatin1Char(';')) + QStringLiteral(";\n");
    text += actions;
    const QString path = desktopFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw MethodChannelError(QStringLiteral("io"), QStringLiteral("Cannot make the folder of ") + path);
    QSaveFile file(path);
    const QByteArray data = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw MethodChannelError(QStringLiteral("io"), file.errorString());
}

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
        writeMenu(arguments.toMap().value(QStringLiteral("items")).toList());
        co_return QVariant();
    }
    if (method == QLatin1String("take")) co_return take();
    if (method == QLatin1String("noteLessonDone")) co_return QVariant();
    throw MissingChannelImplementation(kChannel, method);
}

}  // namespace tavirol::host
