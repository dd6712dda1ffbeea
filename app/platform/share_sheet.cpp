/*
 * Delivers shared files as copies in one folder and shared links as lines in a text file.
 * shareFiles picks a free name for a copy, records it in lastDelivered_ and writes the caption
 * beside it; shareUri works on its own and leaves that list alone. Both do their work before the
 * first suspension and throw PlatformShareError on failure, and copies made before a failure stay
 * in place.
 */
#include "platform/share_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavirol {

DesktopShareSheet::DesktopShareSheet()
    : DesktopShareSheet(downloadsFolder(), QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                                               QStringLiteral("/shared")) {}

// folder_ is declared first and so initialized first; it must take its copy before the parameter
// is moved into linksFolder_.
DesktopShareSheet::DesktopShareSheet(QString folder) : folder_(folder), linksFolder_(std::move(folder)) {}

DesktopShareSheet::DesktopShareSheet(QString filesFolder, QString linksFolder)
    : folder_(std::move(filesFolder)), linksFolder_(std::move(linksFolder)) {}

QString DesktopShareSheet::downloadsFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The system can name a Downloads folder that does not exist, so the path is checked as well.
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return downloads;
    return QDir::homePath();
}

namespace {

// A free name in the folder: "name.ext", then "name (2).ext", ...
QString freeTarget(const QDir& dir, const QString& fileName) {
    QString target = dir.filePath(fileName);
    const QFileInfo fi(fileName);
    for (int n = 2; QFileInfo::exists(target); ++n) {
        // The name is split at its first dot, which keeps double endings whole: a taken "a.tar.gz"
        // becomes "a (2).tar.gz".
        const QString suffix = fi.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + fi.completeSuffix();
        target = dir.filePath(fi.baseName() + QStringLiteral(" (%1)").arg(n) + suffix);
    }
    return target;
}

}  // namespace

QCoro::Task<ShareResultStatus> DesktopShareSheet::shareFiles(QStringList filePaths, QString, std::optional<QString> text,
                                                             QRectF) {
    QDir dir(folder_);
    if (!dir.mkpath(QStringLiteral("."))) {
        throw PlatformShareError(QStringLiteral("io"), QStringLiteral("Cannot create ") + folder_);
    }
    // Emptied once the folder is ready and filled copy by copy, so after a failure midway it names
    // the copies already made.
    lastDelivered_.clear();
    for (const QString& path : filePaths) {
        const QFileInfo fi(path);
        if (!fi.isFile()) throw PlatformShareError(QStringLiteral("not-found"), QStringLiteral("No file ") + path);
        const QString target = freeTarget(dir, fi.fileName());
        // QFile::copy refuses to overwrite, so a file that appears under the chosen name in the
        // meantime causes an error and is not replaced.
        if (!QFile::copy(path, target)) {
            throw PlatformShareError(QStringLiteral("io"), QStringLiteral("Cannot copy ") + path);
        }
        lastDelivered_ << QFileInfo(target).absoluteFilePath();
        // The text that goes with the files: "<copy>.txt" beside the copy.
        if (text) {
            // The ending is added to the full name of the copy: "photo (2).jpg" gets "photo
            // (2).jpg.txt".
            QFile caption(target + QStringLiteral(".txt"));
            if (!caption.open(QIODevice::WriteOnly | QIODevice::Truncate) || caption.write(text->toUtf8()) < 0)
                throw PlatformShareError(QStringLiteral("io"), QStringLiteral("Cannot write ") + caption.fileName());
        }
    }
    co_return ShareResultStatus::success;
}

QCoro::Task<ShareResultStatus> DesktopShareSheet::shareUri(QUrl uri, QRectF) {
    if (!QDir().mkpath(linksFolder_)) {
        throw PlatformShareError(QStringLiteral("io"), QStringLiteral("Cannot create ") + linksFolder_);
    }
    QFile f(linksFolder_ + QStringLiteral("/links.txt"));
    if (!f.open(QIODevice::Append)) throw PlatformShareError(QStringLiteral("io"), f.errorString());
    // Full encoding leaves no raw spaces or line breaks in the address, so one link takes exactly
    // one line.
    f.write(uri.toString(QUrl::FullyEncoded).toUtf8() + '\n');
    co_return ShareResultStatus::success;
}

const Pod<ShareSheet> shareSheetPod;

}  // namespace tavirol
