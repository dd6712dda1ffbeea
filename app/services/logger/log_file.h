#pragma once
// LogFile: the one file every DevLogger writes, "logs.txt" in a folder given at start-up
// (the composition root gives the application's temporary folder). A single writer
// serialises appends, the periodic trim to the last 5000 lines and clearing, so no line is
// lost or torn. A file that went missing (the system may empty the temporary folder) is
// created again, its folder too.
//
// The folder is either fixed or asked on each use; a folder that moves (a test pointing
// the temporary folder at its own) takes the next line to the new place. Asking for the
// folder may itself log (the temporary folder reports a folder it refused): such lines
// are kept and written just before the line that asked.
//
// The log holds user data, so it is private: the file is created with mode 0600 and
// missing folders with 0700, and it is never opened through a symbolic link (a link named
// "logs.txt" is refused, not followed).
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QFile>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace tavirol {

// The log file cannot be created, opened or rewritten.
class LogFileError : public AppError {
public:
    using AppError::AppError;
};

class LogFile : public std::enable_shared_from_this<LogFile> {
public:
    static inline const QString kFileName = QStringLiteral("logs.txt");
    static constexpr int kDefaultTrimIntervalMs = 300 * 1000;

    explicit LogFile(QString folder);
    explicit LogFile(std::function<QString()> folder);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends the lines, each ended by a line feed. Never throws: a line that cannot be
    // written is reported on stderr and dropped. The first line also tells the developer
    // where the file is and starts the periodic trim.
    void append(const QStringList& lines);

    // The log file's path; the file (and its folder) is created empty when missing.
    // Throws LogFileError when it cannot be created.
    QString getFile();
    // Empties the log file. Throws LogFileError when it cannot be opened.
    void clearLogsFile();
    // Cancels a running trim timer and starts a new one (interval: trimIntervalMs()).
    // The timer lives on the application's thread, whoever asks.
    void startPeriodicLineCountCheck();
    // What the trim timer runs: cuts the log file to its last maxLogLines() lines.
    // Throws LogFileError when the file cannot be read or rewritten.
    void checkAndTrimLogFile();

    // 300 000 ms unless changed; a value below 1 reads as 1. Takes effect at the next
    // startPeriodicLineCountCheck().
    int trimIntervalMs() const { return trimIntervalMs_.load(); }
    void setTrimIntervalMs(int ms) { trimIntervalMs_ = ms > 0 ? ms : 1; }
    static int maxLogLines() { return kMaxLines; }

private:
    static constexpr int kMaxLines = 5000;

    class Holding;

    QString pathNow() const;
    static void createIfMissing(const QString& path);
    void initialiseLocked(const QString& path);
    void ensureOpenLocked(const QString& path);
    void writeLocked(const QString& path, const QByteArray& bytes);
    void flushNestedLocked(const QString& path) noexcept;
    void restartTrimTimer();

    std::function<QString()> folder_;
    std::atomic<int> trimIntervalMs_{kDefaultTrimIntervalMs};
    std::mutex mutex_;
    bool announced_ = false;
    QFile out_;
    QString openedPath_;
    QByteArray nested_;  // lines logged while this file looked for its folder
    QPointer<QTimer> trimTimer_;  // owned by the application object
};

// The log file of the process; bound by the composition root before the first line.
extern const Pod<LogFile> logFilePod;

}  // namespace tavirol
