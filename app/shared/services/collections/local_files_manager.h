#pragma once
// LocalFilesManager: the files the application keeps of cloud file storage in the
// application-support folder: the local word dictionaries (folder "dictionaries", one
// "<key>.csv" per language), the collection pictures (folder "collection_images") and small
// thumbnails of public term pictures (the temporary folder's "termImagesThumbs").
//
// A dictionary is refreshed by downloading into "<target>.<µs>.tmp" beside it, validating
// the download and renaming it over the target, so the previous file is never touched
// unless a new one is sound. Checks of one dictionary key share one run. Logs go to the
// group "local_files".
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "platform/file_storage.h"
#include "services/logger/logger_service.h"
#include "shared/models/locale_code.h"
#include "shared/services/shared_run.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class LocalFilesManager {
public:
    // `storageFolder` gives the application-support folder and `thumbsFolder` the folder of
    // term picture thumbnails; by default the file-system service's.
    explicit LocalFilesManager(std::function<QString()> storageFolder = {},
                               std::function<QString()> thumbsFolder = {});
    virtual ~LocalFilesManager() = default;

    // The storage folder, loaded on first use.
    QString ensureStorageReady();

    // The dictionary key of a locale: its canonical language in lower case, nb and nn read
    // "no". None unless the key is two or three letters a-z (it names files).
    static std::optional<QString> dictionaryAssetKey(const LocaleCode& locale);
    // The local file of a dictionary key.
    QString dictionaryFilePath(const QString& key);
    // The rows of a dictionary file, header dropped; none for a missing or empty file.
    // A missing file is created empty, so that the next check downloads it. Safe to call
    // from a worker thread.
    static std::vector<QStringList> readDictionaryRows(const QString& path);

    // Completes when the locale's dictionary file is current; fails when a needed download
    // failed or did not validate (the old file stays).
    QCoro::Task<void> checkAndUpdateWordDictionary(LocaleCode locale);

    // Whether a download is needed: a local file of size 0, or a remote file updated at or
    // after the local file's change time (a missing file counts as changed at the epoch).
    static bool needsUpdate(std::optional<qint64> localSize, const QDateTime& localChanged,
                            const std::optional<StorageMetadata>& remote);
    // True for a file worth keeping; logs each refusal at warning level.
    bool validateFileContent(const QString& tempPath, const QString& key, const QString& remotePath,
                             const QString& targetPath);

    // The name of a collection picture: "v1_" + the id with "-" as "_" + ".webp" for an id
    // of [A-Za-z0-9_-], else the stable hash of the id in its place.
    static QString collectionImageFileName(const QString& imageId);
    // The local picture, downloaded when missing; none when it cannot be had.
    QCoro::Task<std::optional<QString>> getCollectionImageFilePath(QString imageId);

    // The local name of a term picture thumbnail: the id + ".webp" for an id of
    // [A-Za-z0-9_-], else the stable hash of the id in its place.
    static QString termImageThumbFileName(const QString& imageId);
    // The thumbnail file, downloaded when missing; none when it cannot be had. An id whose
    // object is absent or empty is not asked for again in this process. Never fails.
    QCoro::Task<std::optional<QString>> getTermImageSmallThumbFile(QString imageId);

private:
    QCoro::Task<std::optional<QString>> downloadThumb(QString imageId, QString file, std::shared_ptr<SharedRun> run);

    QCoro::Task<void> checkByKey(QString key, std::shared_ptr<SharedRun> run);
    QCoro::Task<void> atomicDownload(StorageRef ref, QString target, QString key);

    std::function<QString()> storageFolderSource_;
    std::function<QString()> thumbsFolderSource_;
    QHash<QString, QString> rememberedThumbs_;
    QSet<QString> missingThumbs_;
    QHash<QString, std::shared_ptr<SharedRun>> runningThumbs_;
    QString storageFolder_;
    QHash<QString, std::shared_ptr<SharedRun>> runningChecks_;
    DevLogger log_{QStringLiteral("local_files")};
};

extern const Pod<LocalFilesManager> localFilesPod;

// Term picture thumbnails by image id (an empty id gives none at once). A value is kept for
// 300 seconds after it was made; after that it goes with its last listener, so a thumbnail
// that failed for a passing reason is asked for again by the next row that shows it.
extern const FuturePodFamily<QString, std::optional<QString>> termImageSmallThumbPod;

}  // namespace tavirol
