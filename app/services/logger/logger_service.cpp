#include "services/logger/logger_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tavirol {

// Minimal first form: plain appends, no masking yet.
DevLogger::DevLogger(QString groupName) : group_(std::move(groupName)) {}

DevLogger& DevLogger::root() {
    static DevLogger r(QStringLiteral("root"));
    return r;
}

QString DevLogger::getFile() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/logs.txt");
    if (!QFile::exists(path)) {
        QFile f(path);
        (void)f.open(QIODevice::WriteOnly);
    }
    return path;
}

void DevLogger::clearLogsFile() {
    QFile f(getFile());
    (void)f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void DevLogger::startPeriodicLineCountCheck() {}

static void appendLine(const QString& pict, const QString& group, const QString& msg) {
    QFile f(DevLogger::getFile());
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;
    const QString line = pict + " " + QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + " " +
                         group.leftJustified(20, '.') + " " + msg + "\n";
    f.write(line.toUtf8());
}

void DevLogger::debug(const QString&) const {}
void DevLogger::info(const QString& m) const { appendLine(QStringLiteral("💡"), group_, m); }
void DevLogger::warning(const QString& m, const std::optional<LogError>&, const QString&) const {
    appendLine(QStringLiteral("⚠️"), group_, m);
}
void DevLogger::error(const QString& m, const std::optional<LogError>&, const QString&) const {
    appendLine(QStringLiteral("⛔"), group_, m);
}
void DevLogger::wtf(const QString& m, const std::optional<LogError>&, const QString&) const {
    appendLine(QStringLiteral("👾"), group_, m);
}
void DevLogger::infoWithDelimiters(const QString& m) const {
    info((QStringLiteral("----------") + m + QStringLiteral("----------")).leftJustified(70, '-'));
}
void DevLogger::empty() const {}

}  // namespace tavirol
