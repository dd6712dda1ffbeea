#pragma once
// DevLogger: the application's only logging facility. Every service and screen owns one
// with a fixed group name. Entries go to "logs.txt" in the temporary folder, masked.
#include <QString>
#include <exception>
#include <optional>

namespace tavirol {

// The error argument of warning/error/wtf: either a text (masked like the message) or
// any other object whose text form is written unchanged.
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
    // The log file's path; the file is created empty when missing.
    static QString getFile();
    // Empties the log file.
    static void clearLogsFile();
    // Cancels a running trim timer and starts a new one.
    static void startPeriodicLineCountCheck();

private:
    QString group_;
};

}  // namespace tavirol
