#include "services/logger/log_file.h"

#include "services/logger/logger_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavirol {

namespace {

// The log file whose lock this thread holds; a line logged on this thread while it is
// held is one logged from inside the file's own work (looking for its folder).
thread_local const LogFile* tlHolder = nullptr;

QString logFileErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Makes the missing levels of the folder, each with mode 0700.
void makeFolderPath(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    for (QString level = clean; !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString up = QFileInfo(level).path();
        if (up == level) break;
        level = up;
    }
    for (const QString& level : missing) {
        if (::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            throw LogFileError(QStringLiteral("Cannot create the log folder ") + level + QStringLiteral(": ") +
                               logFileErrnoText(error));
        }
    }
}

// Opens the file with the given open(2) flags; a file it creates gets mode 0600, and a
// symbolic link in its place is refused.
void openPrivate(QFile& file, const QString& path, int flags, QIODevice::OpenMode mode) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        throw LogFileError(QStringLiteral("Cannot open the log file ") + path + QStringLiteral(": ") +
                           (error == ELOOP ? QStringLiteral("it is a symbolic link") : logFileErrnoText(error)));
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw LogFileError(QStringLiteral("Cannot open the log file ") + path + QStringLiteral(": ") + file.errorString());
    }
}

}  // namespace

// Marks this thread as the holder of the file's lock for the scope.
class LogFile::Holding {
public:
    explicit Holding(const LogFile* file) : previous_(tlHolder) { tlHolder = file; }
    ~Holding() { tlHolder = previous_; }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    const LogFile* previous_;
};

const Pod<LogFile> logFilePod;

LogFile::LogFile(QString folder) : folder_([folder = std::move(folder)] { return folder; }) {}

LogFile::LogFile(std::function<QString()> folder) : folder_(std::move(folder)) {}

LogFile::~LogFile() {
    // The timer's slot holds only a weak reference, so a tick before the deletion is
    // harmless; deleteLater is safe from any thread.
    if (trimTimer_) trimTimer_->deleteLater();
}

QString LogFile::pathNow() const { return folder_() + QLatin1Char('/') + kFileName; }

void LogFile::createIfMissing(const QString& path) {
    makeFolderPath(QFileInfo(path).absolutePath());
    QFile f;
    openPrivate(f, path, O_WRONLY | O_CREAT | O_APPEND, QIODevice::WriteOnly | QIODevice::Append);
}

QString LogFile::getFile() {
    const QString path = pathNow();
    createIfMissing(path);
    return path;
}

void LogFile::append(const QStringList& lines) {
    QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    bytes.append('\n');
    if (tlHolder == this) {
        // Logged while this file looks for its folder, under its own lock: written with
        // the line that is being written.
        nested_.append(bytes);
        return;
    }
    std::lock_guard lock(mutex_);
    const Holding holding(this);
    try {
        writeLocked(pathNow(), bytes);
    } catch (const std::exception& e) {
        nested_.clear();
        std::fprintf(stderr, "[DevLogger] could not open the log file: %s\n", e.what());
    }
}

// Lines logged on the way (nested_) come first: they happened before the line itself.
void LogFile::writeLocked(const QString& path, const QByteArray& bytes) {
    initialiseLocked(path);
    ensureOpenLocked(path);
    QByteArray out = std::exchange(nested_, {});
    out.append(bytes);
    if (out.isEmpty()) return;
    if (out_.write(out) != out.size() || !out_.flush()) {
        std::fprintf(stderr, "[DevLogger] could not write the log file: %s\n", qPrintable(out_.errorString()));
        out_.close();
    }
}

void LogFile::flushNestedLocked(const QString& path) noexcept {
    if (nested_.isEmpty()) return;
    try {
        writeLocked(path, {});
    } catch (const std::exception& e) {
        nested_.clear();
        std::fprintf(stderr, "[DevLogger] could not open the log file: %s\n", e.what());
    }
}

void LogFile::clearLogsFile() {
    std::lock_guard lock(mutex_);
    const Holding holding(this);
    const QString path = getFile();
    QFile f;
    openPrivate(f, path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly | QIODevice::Truncate);
    f.close();
    flushNestedLocked(path);
}

void LogFile::checkAndTrimLogFile() {
    std::lock_guard lock(mutex_);
    const Holding holding(this);
    const QString path = getFile();
    QFile in;
    openPrivate(in, path, O_RDONLY, QIODevice::ReadOnly);
    const QByteArray all = in.readAll();
    in.close();
    QList<QByteArray> lines = all.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() > kMaxLines) {
        QByteArray kept;
        kept.reserve(all.size());
        for (qsizetype i = lines.size() - kMaxLines; i < lines.size(); ++i) {
            kept.append(lines[i]);
            kept.append('\n');
        }
        QFile out;
        openPrivate(out, path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly | QIODevice::Truncate);
        if (out.write(kept) != kept.size() || !out.flush()) {
            throw LogFileError(QStringLiteral("Cannot rewrite the log file: ") + out.errorString());
        }
    }
    flushNestedLocked(path);
}

// First line written: tell the developer where the file is, start the trim.
void LogFile::initialiseLocked(const QString& path) {
    if (announced_) return;
    createIfMissing(path);
    std::fprintf(stderr, "[Debug] Logs file path (click to open file): file://%s\n",
                 qPrintable(QFileInfo(path).absoluteFilePath()));
    std::fprintf(stderr, "\n[Debug] Logs dir path (click to open dir): file://%s\n",
                 qPrintable(QFileInfo(path).absolutePath()));
    announced_ = true;
    startPeriodicLineCountCheck();
}

// The file is opened once in append mode; it is opened again when its place changed or
// it went missing.
void LogFile::ensureOpenLocked(const QString& path) {
    if (out_.isOpen() && path == openedPath_ && QFileInfo::exists(openedPath_)) return;
    out_.close();
    openedPath_.clear();
    makeFolderPath(QFileInfo(path).absolutePath());
    openPrivate(out_, path, O_WRONLY | O_CREAT | O_APPEND, QIODevice::WriteOnly | QIODevice::Append);
    openedPath_ = path;
}

void LogFile::startPeriodicLineCountCheck() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) {
        restartTrimTimer();
    } else {
        QMetaObject::invokeMethod(
            app,
            [weak = weak_from_this()] {
                if (const auto self = weak.lock()) self->restartTrimTimer();
            },
            Qt::QueuedConnection);
    }
}

// On the application's thread only.
void LogFile::restartTrimTimer() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (trimTimer_) {
        trimTimer_->stop();
        trimTimer_->deleteLater();
    }
    auto* timer = new QTimer(app);
    timer->setInterval(trimIntervalMs_.load());
    QObject::connect(timer, &QTimer::timeout, app, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        try {
            self->checkAndTrimLogFile();
        } catch (const std::exception& e) {
            // The next tick tries again.
            DevLogger::root().error(QStringLiteral("Could not trim the log file"), e);
        } catch (...) {
            DevLogger::root().error(QStringLiteral("Could not trim the log file"));
        }
    });
    timer->start();
    trimTimer_ = timer;
}

}  // namespace tavirol
