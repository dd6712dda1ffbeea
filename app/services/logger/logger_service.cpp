#include "services/logger/logger_service.h"

#include "base/time/clock.h"
#include "services/logger/log_file.h"
#include "services/logger/sensitive_encoder.h"

#include <QRegularExpression>
#include <mutex>

namespace tavirol {

namespace {

// The log file to write to, or none while nothing is bound. Creating the log file may
// log (its folder is made on the way), so a line logged on the thread that is creating
// it is dropped instead of creating it again.
std::shared_ptr<LogFile> currentLogFile() {
    static std::mutex lookup;
    thread_local bool creating = false;
    if (creating) return nullptr;
    std::lock_guard lock(lookup);
    if (!logFilePod.isBound()) return nullptr;
    if (logFilePod.isCreated()) return logFilePod.get();
    creating = true;
    try {
        auto file = logFilePod.get();
        creating = false;
        return file;
    } catch (...) {
        creating = false;
        throw;
    }
}

void appendToLog(const QStringList& lines) {
    if (const auto file = currentLogFile()) file->append(lines);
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

namespace {
// The time of a line; a clock that cannot be read (a failing one, say) still lets the line,
// often the report of that very failure, be written.
Instant lineTime() {
    try {
        return clockPod().now();
    } catch (...) {
        return SystemClock().now();
    }
}
}  // namespace

QString DevLogger::prefix() const {
    return formatTime(lineTime()) + QLatin1Char(' ') + padGroup(group_) + QLatin1Char(' ');
}

void DevLogger::write(LogLevel level, const QString& message, const std::optional<LogError>& error,
                      const QString& stackTrace) const {
    try {
        appendToLog(entryLines(level, prefix() + sanitizeSensitive(message), error, stackTrace));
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
        appendToLog(entryLines(LogLevel::info, sanitizeSensitive(prefix() + framed), std::nullopt, {}));
    } catch (...) {
    }
}

void DevLogger::empty() const {
    try {
        appendToLog(entryLines(LogLevel::info, QStringLiteral("\n\n"), std::nullopt, {}));
    } catch (...) {
    }
}

}  // namespace tavirol
