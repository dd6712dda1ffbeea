#pragma once
// DevLogger: the application's only logging facility. Every service and screen owns one
// with a fixed group name. Entries go to the log file of logFilePod ("logs.txt" in the
// application's temporary folder; see log_file.h), masked by sanitizeSensitive; nothing
// goes to the console. Logging never throws into its caller; a line written before the
// log file is bound is dropped.
#include "base/time/instant.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <type_traits>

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
    // A debug entry whose text is made only when debug entries are written (they are not):
    // for texts that are costly to make, such as a whole answer.
    template <class MakeText>
        requires std::is_invocable_r_v<QString, MakeText&>
    void debug(MakeText&&) const {}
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
