/*
 * Serves stored objects from plain files, with an optional folder of defaults behind the main one.
 * Metadata and download both begin with objectPath, which checks the reference and picks the file,
 * and then test for themselves that the file exists. Failures thrown inside these coroutines reach
 * the caller when the task is awaited.
 */
#include "platform/file_storage.h"

#include "platform/cloud_common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavirol {

const Pod<FileStorage> fileStoragePod;

DesktopFileStorage::DesktopFileStorage(QString bucket, std::function<QString()> root,
                                       std::function<QString()> defaults)
    : bucket_(std::move(bucket)), root_(std::move(root)), defaults_(std::move(defaults)) {
    if (!root_) root_ = [] { return cloud_files::cloudFolder() + QStringLiteral("/storage"); };
}

QString DesktopFileStorage::objectPath(const StorageRef& ref) const {
    if (ref.segments.isEmpty()) throw CloudError(QStringLiteral("invalid-argument"), QStringLiteral("no object named"));
    // Checked before joining: with root "/s", segments "a" and "b" give "/s/a/b", so a separator
    // inside one segment would change the folder reached.
    for (const auto& s : ref.segments) cloud_files::requireSinglePathSegment(s, "an object name");
    const QString own = root_() + QLatin1Char('/') + ref.fullPath();
    // A stored object hides the default of the same path. When neither file exists the result is
    // still the stored path, so callers must check it.
    if (defaults_ && !QFileInfo(own).isFile()) {
        const QString fallback = defaults_() + QLatin1Char('/') + ref.fullPath();
        if (QFileInfo(fallback).isFile()) return fallback;
    }
    return own;
}

QCoro::Task<StorageMetadata> DesktopFileStorage::metadata(StorageRef ref) {
    const QFileInfo info(objectPath(ref));
    if (!info.isFile()) throw CloudError(QStringLiteral("object-not-found"), QStringLiteral("no object at ") + ref.fullPath());
    co_return StorageMetadata{bucket_, ref.fullPath(), ref.name(), info.size(),
                              Instant::fromDateTime(info.lastModified())};
}

QCoro::Task<void> DesktopFileStorage::download(StorageRef ref, QString localFile) {
    const QString source = objectPath(ref);
    if (!QFileInfo(source).isFile())
        throw CloudError(QStringLiteral("object-not-found"), QStringLiteral("no object at ") + ref.fullPath());
    QFile in(source);
    // The source is opened before the target is truncated, so an unreadable object leaves an
    // earlier local file untouched.
    if (!in.open(QIODevice::ReadOnly)) throw CloudError(QStringLiteral("unauthorized"), QStringLiteral("cannot read the object"));
    QDir().mkpath(QFileInfo(localFile).absolutePath());
    QFile out(localFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw CloudError(QStringLiteral("unknown"), QStringLiteral("cannot write the local file"));
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size()) throw CloudError(QStringLiteral("unknown"), QStringLiteral("cannot write the local file"));
    co_return;
}

}  // namespace tavirol
