#include "services/logger/log_file.h"

#include "services/logger/logger_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

namespace tavirol {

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
    if (QFileInfo::exists(path)) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error("Cannot create the log file: " + f.errorString().toStdString());
    }
}

QString LogFile::getFile() {
    const QString path = pathNow();
    createIfMissing(path);
    return path;
}

void LogFile::append(const QStringList& lines) {
    QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    bytes.append('\n');
    std::lock_guard lock(mutex_);
    try {
        const QString path = pathNow();
        initialiseLocked(path);
        ensureOpenLocked(path);
        if (out_.write(bytes) != bytes.size() || !out_.flush()) {
            std::fprintf(stderr, "[DevLogger] could not write the log file: %s\n", qPrintable(out_.errorString()));
            out_.close();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[DevLogger] could not open the log file: %s\n", e.what());
    }
}

void LogFile::clearLogsFile() {
    std::lock_guard lock(mutex_);
    QFile f(getFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("Cannot empty the log file: " + f.errorString().toStdString());
    }
}

void LogFile::checkAndTrimLogFile() {
    std::lock_guard lock(mutex_);
    const QString path = getFile();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read the log file: " + in.errorString().toStdString());
    const QByteArray all = in.readAll();
    in.close();
    QList<QByteArray> lines = all.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() <= kMaxLines) return;
    QByteArray kept;
    kept.reserve(all.size());
    for (qsizetype i = lines.size() - kMaxLines; i < lines.size(); ++i) {
        kept.append(lines[i]);
        kept.append('\n');
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(kept) != kept.size()) {
        throw std::runtime_error("Cannot rewrite the log file: " + out.errorString().toStdString());
    }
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
    createIfMissing(path);
    openedPath_ = path;
    out_.setFileName(openedPath_);
    if (!out_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error(out_.errorString().toStdString());
    }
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
