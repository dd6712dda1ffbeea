#pragma once
// DevLogger: the application's only logging facility. Every service and screen owns one
// with a fixed group name. Entries go to "logs.txt" in the application's temporary
// folder, masked by sanitizeSensitive; nothing goes to the console. A single writer
// serialises appends, the periodic trim to the last 5000 lines and clearing, so no line is
// lost. Logging never throws into its caller; a log file that went missing is recreated.
#include "core/time/instant.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace tavirol {

// The error argument of warning/error/wtf: either a text (masked like the message) or
// any other object whose text form is written (masked as well).
struct LogError {
    QString text;
    bool isText = true;
    LogError() = default;
    LogError(const QString& t) : text(t), isText(true) {}                  // NOLINT: implicit on purpose
    LogError(const char* t) : text(QString::fromUtf8(t)), isText(true) {}  // NOLINT
    LogError(const std::exception& e) : text(QString::fromUtf8(e.what())), isText(false) {}  // NOLINT
    static LogError object(const QString& textForm) {
        LogError e;
        e.text = textForm;
        e.isText = false;
        return e;
    }
};

enum class LogLevel { info, warning, error, fatal };

class DevLogger {
public:
    explicit DevLogger(QString groupName);

    const QString& groupName() const { return group_; }

    void debug(const QString& message) const;
    void info(const QString& message) const;
    void warning(const QString& message, const std::optional<LogError>& error = std::nullopt,
                 const QString& stackTrace = {}) const;
    void error(const QString& message, const std::optional<LogError>& error = std::nullopt,
               const QString& stackTrace = {}) const;
    void wtf(const QString& message, const std::optional<LogError>& error = std::nullopt,
             const QString& stackTrace = {}) const;
    void infoWithDelimiters(const QString& message) const;
    void empty() const;

    // The shared logger of the group "root".
    static DevLogger& root();
    // The log file's path; the file (and its folder) is created empty when missing.
    // Throws std::runtime_error when it cannot be created.
    static QString getFile();
    // Empties the log file. Throws std::runtime_error when it cannot be opened.
    static void clearLogsFile();
    // Cancels a running trim timer and starts a new one (interval: trimIntervalMs()).
    static void startPeriodicLineCountCheck();
    // What the trim timer runs: cuts the log file to its last maxLogLines() lines.
    // Throws std::runtime_error when the file cannot be read or rewritten.
    static void checkAndTrimLogFile();

    // Settings of the trim; 300 000 ms and 5000 lines unless changed (tests).
    static int trimIntervalMs();
    static void setTrimIntervalMs(int ms);
    static int maxLogLines();

    // The parts of an entry, exposed for tests.
    // Local time, ISO-8601 with milliseconds and, when not zero, microseconds.
    static QString formatTime(Instant instant);
    // The group name filled on the right with "." to 20 characters; never cut.
    static QString padGroup(const QString& group);
    // The lines one entry writes (without line feeds).
    static QStringList entryLines(LogLevel level, const QString& message, const std::optional<LogError>& error,
                                  const QString& stackTrace);

private:
    void write(LogLevel level, const QString& message, const std::optional<LogError>& error,
               const QString& stackTrace) const;
    QString prefix() const;

    QString group_;
};

}  // namespace tavirol
