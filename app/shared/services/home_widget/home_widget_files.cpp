/*
 * Gives widget files stable names derived from their source text and looks after the folders that
 * hold them. Equal sources yield equal names, so a caller can compute the names still in use and
 * pass them to removeUnused, which deletes the other files. Failed deletions there and failed
 * folder creation throw FileSystemError, while an unacceptable pictures path gives an empty
 * result.
 */
#include "shared/services/home_widget/home_widget_files.h"

#include "services/file_system/file_system_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavirol {

namespace HomeWidgetFiles {

// Mixes in whole 16-bit units, not bytes, with multiplication wrapping at 32 bits. The text "a"
// gives e40c292c. Changing any step would rename every file.
std::uint32_t fnv1a32Utf16(const QString& text) {
    std::uint32_t hash = 2166136261u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

// The hash is padded to eight lowercase hex digits; the extension comes without its dot.
QString nameOf(const QString& source, const QString& extension, const QString& prefix) {
    return QStringLiteral("%1_%2.%3")
        .arg(prefix, QStringLiteral("%1").arg(fnv1a32Utf16(source), 8, 16, QLatin1Char('0')), extension);
}

QCoro::Task<void> removeUnused(QString folder, QSet<QString> namesToKeep) {
    const QDir dir(folder);
    if (!dir.exists()) co_return;
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links and subfolders are left alone, whatever their names.
        if (entry.isSymLink() || !entry.isFile()) continue;
        if (namesToKeep.contains(entry.fileName())) continue;
        QFile file(entry.absoluteFilePath());
        // The first failure stops the loop, leaving later entries in place.
        if (!file.remove())
            throw FileSystemError(QStringLiteral("Could not delete %1: %2").arg(entry.absoluteFilePath(), file.errorString()));
    }
}

QCoro::Task<void> clear(QString folder) {
    const QFileInfo info(folder);
    // exists() is false for a dangling link, so the link test lets one reach the deletion.
    if (!info.exists() && !info.isSymLink()) co_return;
    auto deleting = fileSystemServicePod().deleteDirectory(folder);
    co_await deleting;
}

std::optional<QString> checkedPicturesFolder(const QString& path) {
    // Rejects paths that cleaning would alter: "/a/../b" becomes "/b" and is refused.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) return std::nullopt;
    const QFileInfo info(path);
    if (info.fileName() != kPicturesFolderName) return std::nullopt;
    // A folder that does not exist yet is accepted.
    if (info.exists() && !info.isDir()) return std::nullopt;
    // No link anywhere on the way, dangling ones included.
    for (QString at = path; at != QLatin1String("/") && !at.isEmpty(); at = QFileInfo(at).absolutePath()) {
        if (QFileInfo(at).isSymLink()) return std::nullopt;
    }
    return path;
}

QString soundsFolderBeside(const QString& picturesFolder) {
    return QFileInfo(picturesFolder).absolutePath() + QLatin1Char('/') + kSoundsFolderName;
}

void ensureFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return;
    // Creates missing parents too.
    if (!QDir().mkpath(folder)) throw FileSystemError(QStringLiteral("Could not create the folder ") + folder);
}

}  // namespace HomeWidgetFiles

}  // namespace tavirol
