#include "services/file_system/file_system_service.h"

#include "platform/clipboard.h"
#include "platform/share_sheet.h"
#include "platform/toast_presenter.h"
#include "services/logger/logger_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QStandardPaths>
#include <QWindow>

namespace tavirol {

namespace {

const DevLogger& log() {
    static const DevLogger l(QStringLiteral("file_system"));
    return l;
}

QString ensureDir(const QString& path) {
    if (!QDir().mkpath(path)) throw std::runtime_error("Cannot create directory: " + path.toStdString());
    return path;
}

QString appFolderName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("tavirol") : name;
}

}  // namespace

const Pod<FileSystemService> fileSystemServicePod([] { return std::make_shared<FileSystemService>(); });

UnsafePathNameError::UnsafePathNameError(const QString& name)
    : AppError("Unsafe file or folder name: \"" + name.toStdString() + "\"") {}

const QString& FileSystemService::checkedSegment(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        throw UnsafePathNameError(name);
    }
    return name;
}

QString FileSystemService::appTemporaryDirectory() const {
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QLatin1Char('/') +
                     appFolderName());
}
QString FileSystemService::appSupportDirectory() const {
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}
QString FileSystemService::appDocumentsDirectory() const {
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                     QStringLiteral("/documents"));
}
QCoro::Task<QString> FileSystemService::getAppTemporaryDirectory() const { co_return appTemporaryDirectory(); }

QString FileSystemService::termsAudioDirectory() const {
    return ensureDir(appTemporaryDirectory() + QStringLiteral("/termsAudios"));
}

QString FileSystemService::voiceDirectory(const QString& voiceName) const {
    return ensureDir(termsAudioDirectory() + QLatin1Char('/') + checkedSegment(voiceName));
}
QCoro::Task<QString> FileSystemService::getVoiceDirectory(QString voiceName) const { co_return voiceDirectory(voiceName); }

QString FileSystemService::termsImagesThumbsDirectory() const {
    return ensureDir(appTemporaryDirectory() + QStringLiteral("/termImagesThumbs"));
}

QString FileSystemService::termImageThumb(const QString& id) const {
    const QString file = checkedSegment(id + QStringLiteral(".webp"));
    return termsImagesThumbsDirectory() + QLatin1Char('/') + file;
}

QString FileSystemService::audioRecordingsDirectory() const {
    return ensureDir(appSupportDirectory() + QStringLiteral("/audio_recordings"));
}

QString FileSystemService::recordingArtifactTempDirectory(std::int64_t recordingId, const QString& name) const {
    const QString folder = checkedSegment(name + QStringLiteral(".tmp"));
    return ensureDir(audioRecordingsDirectory() + QLatin1Char('/') + QString::number(recordingId) + QLatin1Char('/') +
                     folder);
}

void FileSystemService::deleteDirectorySync(const QString& path) const {
    QDir dir(path);
    if (dir.exists()) {
        if (!dir.removeRecursively()) throw std::runtime_error("Cannot delete directory: " + path.toStdString());
        log().info(QStringLiteral("Deleted directory: ") + path);
    } else {
        log().warning(QStringLiteral("Directory does not exist: ") + path);
    }
}
QCoro::Task<void> FileSystemService::deleteDirectory(QString path) const {
    deleteDirectorySync(path);
    co_return;
}

void FileSystemService::deleteVoiceDirectorySync(const QString& voiceName) const {
    const QString path = voiceDirectory(voiceName);
    if (!QDir(path).removeRecursively()) throw std::runtime_error("Cannot delete directory: " + path.toStdString());
    log().info(QStringLiteral("Deleted voice directory: ") + path);
}
QCoro::Task<void> FileSystemService::deleteVoiceDirectory(QString voiceName) const {
    deleteVoiceDirectorySync(voiceName);
    co_return;
}

int FileSystemService::deleteTermsAudiosByIdsSync(const std::vector<std::int64_t>& ids) const {
    QSet<QString> idTexts;
    for (auto id : ids) idTexts.insert(QString::number(id));
    const QDir dir(termsAudioDirectory());
    int count = 0;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const qsizetype cut = name.indexOf(QLatin1Char('_'));
        if (!idTexts.contains(cut < 0 ? name : name.left(cut))) continue;
        const bool ok = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                            : QFile::remove(entry.filePath());
        if (!ok) throw std::runtime_error("Cannot delete " + entry.filePath().toStdString());
        ++count;
    }
    log().info(QStringLiteral("Deleted ") + QString::number(count) + QStringLiteral(" audio files from temporary directory"));
    return count;
}
QCoro::Task<int> FileSystemService::deleteTermsAudiosByIds(std::vector<std::int64_t> ids) const {
    co_return deleteTermsAudiosByIdsSync(ids);
}

namespace {

// The outcomes of sharing, kept out of the coroutines (string literals inside coroutine
// handlers trip up GCC 12).
bool reportMissingFile(const QString& filePath) {
    log().error(QStringLiteral("File does not exist: ") + filePath);
    toastPresenterPod().showTranslatedErrorToast(QStringLiteral("errors.file_not_found"));
    return false;
}

bool reportShareStatus(ShareResultStatus status, const QString& fileName) {
    switch (status) {
    case ShareResultStatus::unavailable:
        log().error(QStringLiteral("File download error: not found ") + fileName);
        toastPresenterPod().showErrorToast(QStringLiteral("No apps available to share file"));
        return false;
    case ShareResultStatus::dismissed:
        log().info(QStringLiteral("User dismissed share dialog"));
        return true;
    case ShareResultStatus::success:
        log().info(QStringLiteral("File shared successfully: ") + fileName);
        return true;
    }
    return false;
}

void reportShareFileFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlatformShareError& e) {
        log().error(QStringLiteral("Platform Error: File download error"), e);
        toastPresenterPod().showErrorToast(QStringLiteral("Failed to share file: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        log().wtf(QStringLiteral("Unknown error: File download error"), e);
        toastPresenterPod().showErrorToast(QStringLiteral("Failed to share file"));
    } catch (...) {
        log().wtf(QStringLiteral("Unknown error: File download error"), LogError::object(QStringLiteral("unknown error")));
        toastPresenterPod().showErrorToast(QStringLiteral("Failed to share file"));
    }
}

QUrl parseShareLink(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isEmpty()) {
        throw std::invalid_argument("Invalid link: " + parsed.errorString().toStdString());
    }
    return parsed;
}

void reportShareUrlFailure(std::exception_ptr error, const QString& url) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        log().wtf(QStringLiteral("Unknown error: Share error"), e);
    } catch (...) {
        log().wtf(QStringLiteral("Unknown error: Share error"), LogError::object(QStringLiteral("unknown error")));
    }
    try {
        clipboardPod().setText(url);
    } catch (const std::exception& e) {
        log().error(QStringLiteral("Could not copy the link"), e);
    }
    toastPresenterPod().showInfoToast(QStringLiteral("Deck link copied to clipboard"));
}

}  // namespace

QCoro::Task<bool> FileSystemService::shareFile(QString filePath, QString subject, std::optional<QString> text) const {
    const QString fileName = filePath.section(QLatin1Char('/'), -1);
    std::exception_ptr failure;
    try {
        if (!QFileInfo(filePath).isFile()) co_return reportMissingFile(filePath);
        QStringList files;
        files.append(filePath);
        const auto status = co_await shareSheetPod().shareFiles(files, subject, text, defaultSharePositionOrigin());
        co_return reportShareStatus(status, fileName);
    } catch (...) {
        failure = std::current_exception();
    }
    reportShareFileFailure(failure);
    co_return false;
}

QCoro::Task<bool> FileSystemService::saveOrShareFile(QString filePath) const {
    co_return co_await shareFile(filePath);
}

QCoro::Task<void> FileSystemService::shareUrl(QString url) const {
    std::exception_ptr failure;
    try {
        co_await shareSheetPod().shareUri(parseShareLink(url), defaultSharePositionOrigin());
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    reportShareUrlFailure(failure, url);
}

QRectF FileSystemService::sharePositionOriginFor(std::optional<QSizeF> physicalSize, double devicePixelRatio) {
    const QRectF fallback(0, 0, 1, 1);
    if (!physicalSize || !(devicePixelRatio > 0)) return fallback;
    const double w = physicalSize->width() / devicePixelRatio;
    const double h = physicalSize->height() / devicePixelRatio;
    if (!(w > 0) || !(h > 0)) return fallback;
    return QRectF(w / 2 - 0.5, h / 2 - 0.5, 1, 1);
}

QRectF FileSystemService::defaultSharePositionOrigin() const {
    const auto windows = QGuiApplication::topLevelWindows();
    if (windows.isEmpty()) return sharePositionOriginFor(std::nullopt, 0);
    const QWindow* w = windows.first();
    const double dpr = w->devicePixelRatio();
    return sharePositionOriginFor(QSizeF(w->size()) * dpr, dpr);
}

}  // namespace tavirol
