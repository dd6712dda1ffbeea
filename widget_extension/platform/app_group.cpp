/*
 * Keeps the shared defaults as one JSON object in a folder. A plain read takes no lock; a change
 * holds the lock file while it reads the object afresh, edits it and replaces the file in one
 * step. A reader therefore sees the object from before or after such a change, not a half-written
 * one.
 */
#include "app_group.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#ifndef TAVIROL_APP_GROUP_ID
#define TAVIROL_APP_GROUP_ID "group.com.tavirol.application"
#endif

namespace tavirol::widget {

namespace {

constexpr int kDefaultsLockWaitMs = 10000;

QString defaultsPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("defaults.json")); }

// The defaults in the file: an empty set when there is no file yet, none when the file
// cannot be read or holds no JSON object.
std::optional<QJsonObject> readDefaultsFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return QJsonObject();
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

}  // namespace

FolderAppGroup::FolderAppGroup(QString folder) : folder_(QDir::cleanPath(std::move(folder))) {}

QString FolderAppGroup::folderFromEnvironment() {
    const QString fromEnv = qEnvironmentVariable("TAVIROL_APP_GROUP_DIR");
    if (!fromEnv.isEmpty()) return QDir::cleanPath(fromEnv);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral(TAVIROL_APP_GROUP_ID));
}

std::optional<QString> FolderAppGroup::containerFolder() const {
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) return std::nullopt;
    return folder_;
}

std::optional<QJsonObject> FolderAppGroup::readDefaults() const {
    // No folder gives none, unlike a missing file in an existing folder, which gives an empty set.
    if (!containerFolder()) return std::nullopt;
    return readDefaultsFile(defaultsPath(folder_));
}

bool FolderAppGroup::changeDefaults(const std::function<void(QJsonObject&)>& change) {
    if (folder_.isEmpty()) return false;
    if (!QFileInfo(folder_).isDir()) {
        if (!QDir().mkpath(folder_)) return false;
        // Only a folder made here gets owner-only rights; one that already exists keeps its own.
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QLockFile lock(QDir(folder_).filePath(QStringLiteral("defaults.lock")));
    // Taken before the read and held until the function returns, so two writers cannot start from
    // the same old object and lose one of the changes. After ten seconds of waiting the change is
    // given up.
    if (!lock.tryLock(kDefaultsLockWaitMs)) return false;
    const QString path = defaultsPath(folder_);
    std::optional<QJsonObject> defaults = readDefaultsFile(path);
    // An unreadable file is left as it is: the application's receiver keeps it aside.
    if (!defaults) return false;
    change(*defaults);
    // QSaveFile writes to a temporary file and renames it over the old one on commit, so a failed
    // write leaves the old defaults in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(*defaults).toJson(QJsonDocument::Compact));
    return out.commit();
}

}  // namespace tavirol::widget
