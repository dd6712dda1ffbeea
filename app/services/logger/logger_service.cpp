#include "services/logger/logger_service.h"

#include "core/time/clock.h"
#include "services/file_system/file_system_service.h"
#include "services/logger/sensitive_encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace tavirol {

namespace {

std::atomic<int> trimInterval{300 * 1000};
constexpr int kMaxLines = 5000;

QString logFilePath() { return FileSystemService::appTemporaryDirectory() + QStringLiteral("/logs.txt"); }

// The one writer of the log file. Appends, the trim and clearing all hold its lock, so
// none of them loses or tears what another writes.
class LogWriter {
public:
    static LogWriter& instance() {
        static LogWriter w;
        return w;
    }

    // Never throws: a line that cannot be written is reported on stderr and dropped.
    void append(const QStringList& lines) {
        QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
        bytes.append('\n');
        std::lock_guard lock(mutex_);
        try {
            initialiseLocked();
            ensureOpenLocked();
            if (out_.write(bytes) != bytes.size() || !out_.flush()) {
                reportLocked("could not write the log file: " + out_.errorString());
                out_.close();
            }
        } catch (const std::exception& e) {
            reportLocked(QStringLiteral("could not open the log file: ") + QString::fromUtf8(e.what()));
        }
    }

    void clear() {
        std::lock_guard lock(mutex_);
        QFile f(DevLogger::getFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw std::runtime_error("Cannot empty the log file: " + f.errorString().toStdString());
        }
    }

    void trim(int maxLines) {
        std::lock_guard lock(mutex_);
        const QString path = DevLogger::getFile();
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read the log file: " + in.errorString().toStdString());
        const QByteArray all = in.readAll();
        in.close();
        QList<QByteArray> lines = all.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        if (lines.size() <= maxLines) return;
        QByteArray kept;
        kept.reserve(all.size());
        for (qsizetype i = lines.size() - maxLines; i < lines.size(); ++i) {
            kept.append(lines[i]);
            kept.append('\n');
        }
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(kept) != kept.size()) {
            throw std::runtime_error("Cannot rewrite the log file: " + out.errorString().toStdString());
        }
    }

private:
    // First use in the process: tell the developer where the file is, start the trim.
    void initialiseLocked() {
        if (ready_) return;
        const QString path = DevLogger::getFile();
        std::fprintf(stderr, "[Debug] Logs file path (click to open file): file://%s\n",
                     qPrintable(QFileInfo(path).absoluteFilePath()));
        std::fprintf(stderr, "\n[Debug] Logs dir path (click to open dir): file://%s\n",
                     qPrintable(QFileInfo(path).absolutePath()));
        ready_ = true;
        DevLogger::startPeriodicLineCountCheck();
    }

    // The file is opened once in append mode; it is opened again when its place changed
    // or it went missing (the system may empty the temporary folder).
    // Resolving the folder costs several system calls, so it is done again only when
    // what decides it (the temporary-folder variable, the application name) changed.
    void ensureOpenLocked() {
        const QByteArray placeKey = qgetenv("TMPDIR") + '\n' + QCoreApplication::applicationName().toUtf8();
        if (out_.isOpen() && placeKey == placeKey_ && QFileInfo::exists(openedPath_)) return;
        out_.close();
        openedPath_ = DevLogger::getFile();
        placeKey_ = placeKey;
        out_.setFileName(openedPath_);
        if (!out_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            throw std::runtime_error(out_.errorString().toStdString());
        }
    }

    void reportLocked(const QString& message) {
        std::fprintf(stderr, "[DevLogger] %s\n", qPrintable(message));
    }

    std::mutex mutex_;
    bool ready_ = false;
    QFile out_;
    QString openedPath_;
    QByteArray placeKey_;
};

QPointer<QTimer>& trimTimer() {
    static QPointer<QTimer> t;
    return t;
}

void restartTrimTimer() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (trimTimer()) {
        trimTimer()->stop();
        trimTimer()->deleteLater();
    }
    auto* timer = new QTimer(app);
    timer->setInterval(trimInterval.load());
    QObject::connect(timer, &QTimer::timeout, app, [] {
        try {
            DevLogger::checkAndTrimLogFile();
        } catch (const std::exception& e) {
            // The next tick tries again.
            DevLogger::root().error(QStringLiteral("Could not trim the log file"), e);
        } catch (...) {
            DevLogger::root().error(QStringLiteral("Could not trim the log file"));
        }
    });
    timer->start();
    trimTimer() = timer;
}

const QRegularExpression& framePrefix() {
    static const QRegularExpression re(QStringLiteral("^#\\d+\\s+"));
    return re;
}

QString pictograph(LogLevel level) {
    switch (level) {
    case LogLevel::info: return QStringLiteral("💡");
    case LogLevel::warning: return QStringLiteral("⚠️");
    case LogLevel::error: return QStringLiteral("⛔");
    case LogLevel::fatal: return QStringLiteral("👾");
    }
    return {};
}

}  // namespace

DevLogger::DevLogger(QString groupName) : group_(std::move(groupName)) {}

DevLogger& DevLogger::root() {
    static DevLogger r(QStringLiteral("root"));
    return r;
}

QString DevLogger::getFile() {
    const QString path = logFilePath();
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            throw std::runtime_error("Cannot create the log file: " + f.errorString().toStdString());
        }
    }
    return path;
}

void DevLogger::clearLogsFile() { LogWriter::instance().clear(); }

void DevLogger::checkAndTrimLogFile() { LogWriter::instance().trim(kMaxLines); }

int DevLogger::trimIntervalMs() { return trimInterval.load(); }
void DevLogger::setTrimIntervalMs(int ms) { trimInterval = ms > 0 ? ms : 1; }
int DevLogger::maxLogLines() { return kMaxLines; }

void DevLogger::startPeriodicLineCountCheck() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    // The timer lives on the application's thread, whoever asks.
    if (QThread::currentThread() == app->thread()) {
        restartTrimTimer();
    } else {
        QMetaObject::invokeMethod(app, [] { restartTrimTimer(); }, Qt::QueuedConnection);
    }
}

QString DevLogger::formatTime(Instant instant) {
    const std::int64_t micros = ((instant.micros % 1000) + 1000) % 1000;
    QString text = instant.toLocal().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString DevLogger::padGroup(const QString& group) { return group.leftJustified(20, QLatin1Char('.')); }

QStringList DevLogger::entryLines(LogLevel level, const QString& message, const std::optional<LogError>& error,
                                  const QString& stackTrace) {
    QStringList lines;
    if (error) lines += sanitizeSensitive(error->text).split(QLatin1Char('\n'));
    if (!stackTrace.isEmpty()) {
        const int maxFrames = error ? 8 : 2;
        int n = 0;
        for (const QString& raw : stackTrace.split(QLatin1Char('\n'))) {
            if (n >= maxFrames) break;
            const QString frame = raw.trimmed();
            // Frames of the logger itself say nothing about the caller.
            if (frame.isEmpty() || frame.contains(QStringLiteral("services/logger/")) ||
                frame.contains(QStringLiteral("DevLogger"))) {
                continue;
            }
            QString text = frame;
            text.remove(framePrefix());
            lines += QLatin1Char('#') + QString::number(n++) + QStringLiteral("   ") + sanitizeSensitive(text);
        }
    }
    const QString head = pictograph(level) + QLatin1Char(' ');
    for (const QString& line : message.split(QLatin1Char('\n'))) lines += head + line;
    return lines;
}

QString DevLogger::prefix() const {
    return formatTime(appClock().now()) + QLatin1Char(' ') + padGroup(group_) + QLatin1Char(' ');
}

void DevLogger::write(LogLevel level, const QString& message, const std::optional<LogError>& error,
                      const QString& stackTrace) const {
    try {
        LogWriter::instance().append(
            entryLines(level, prefix() + sanitizeSensitive(message), error, stackTrace));
    } catch (...) {
        // Logging never throws into its caller.
    }
}

void DevLogger::debug(const QString&) const {}
void DevLogger::info(const QString& m) const { write(LogLevel::info, m, std::nullopt, {}); }
void DevLogger::warning(const QString& m, const std::optional<LogError>& e, const QString& s) const {
    write(LogLevel::warning, m, e, s);
}
void DevLogger::error(const QString& m, const std::optional<LogError>& e, const QString& s) const {
    write(LogLevel::error, m, e, s);
}
void DevLogger::wtf(const QString& m, const std::optional<LogError>& e, const QString& s) const {
    write(LogLevel::fatal, m, e, s);
}

void DevLogger::infoWithDelimiters(const QString& message) const {
    try {
        const QString dashes(10, QLatin1Char('-'));
        const QString framed = (dashes + message + dashes).leftJustified(70, QLatin1Char('-'));
        LogWriter::instance().append(
            entryLines(LogLevel::info, sanitizeSensitive(prefix() + framed), std::nullopt, {}));
    } catch (...) {
    }
}

void DevLogger::empty() const {
    try {
        LogWriter::instance().append(entryLines(LogLevel::info, QStringLiteral("\n\n"), std::nullopt, {}));
    } catch (...) {
    }
}

}  // namespace tavirol
