/*
 * Keeps local copies of cloud-stored dictionaries and pictures and refills them from the cloud. A
 * dictionary check compares the local file with the remote metadata, downloads beside the target,
 * validates and then renames, and reports a failed download by throwing. The two picture lookups
 * answer from disk first and turn download failures into an empty optional. Dictionary checks and
 * thumbnail downloads in progress are registered by key, so that a second request waits for the
 * first. These registers have no lock, so the calls that use them have to stay on one thread.
 */
#include "shared/services/collections/local_files_manager.h"

#include "platform/cloud_common.h"
#include "services/file_system/file_system_service.h"
#include "shared/utils/csv_reader.h"
#include "shared/utils/json.h"
#include "shared/utils/language_data_code.h"
#include "shared/utils/stable_hash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <filesystem>
#include <system_error>

namespace tavirol {

// Run sharing and the thumbnail memory live in members, so they work across callers just as long
// as those callers use one instance.
const Pod<LocalFilesManager> localFilesPod([] { return std::make_shared<LocalFilesManager>(); });

namespace {

const QString kDictionariesFolder = QStringLiteral("dictionaries");
// Names both the local folder and the remote one in getCollectionImageFilePath; changing it moves
// both.
const QString kCollectionImagesFolder = QStringLiteral("collection_images");

// Canonicalises the key once more for the object name, so that name need not equal the local
// file's, which is the key as it stands.
StorageRef remoteDictionaryRef(const QString& key) {
    return fileStoragePod()
        .root()
        .child(QStringLiteral("dictionaries_v2"))
        .child(QStringLiteral("word_dictionaries"))
        .child(LocaleCode::canonicalLanguage(key) + QStringLiteral(".csv"));
}

// Compares cleaned absolute paths as text. With folder "/data/thumbs", the path
// "/data/thumbs/../x.webp" becomes "/data/x.webp" and is refused. The slash added to the base
// keeps a sibling such as "/data/thumbs2" from passing as a match.
bool isInside(const QString& folder, const QString& path) {
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(base);
}

void removeIfPresent(const QString& path) {
    if (QFileInfo::exists(path)) QFile::remove(path);
}

}  // namespace

const FuturePodFamily<QString, std::optional<QString>> termImageSmallThumbPod(
    [](QString imageId) -> QCoro::Task<std::optional<QString>> {
        // Without this, an empty id would miss the name pattern, get a hashed local name and be
        // asked for remotely as ".webp".
        if (imageId.isEmpty()) co_return std::nullopt;
        auto file = localFilesPod().getTermImageSmallThumbFile(imageId);
        co_return co_await file;
    },
    FamilyDisposal::autoDispose, 300);

LocalFilesManager::LocalFilesManager(std::function<QString()> storageFolder, std::function<QString()> thumbsFolder)
    : storageFolderSource_(std::move(storageFolder)), thumbsFolderSource_(std::move(thumbsFolder)) {
    // The defaults are lambdas, so the file-system service is asked when a folder is first needed
    // and not during construction.
    if (!storageFolderSource_) storageFolderSource_ = [] { return fileSystemServicePod().appSupportDirectory(); };
    if (!thumbsFolderSource_) thumbsFolderSource_ = [] { return fileSystemServicePod().termsImagesThumbsDirectory(); };
}

QString LocalFilesManager::ensureStorageReady() {
    // An empty string stands for "not loaded yet", so an empty answer from the source is not kept
    // and the next call asks again.
    if (storageFolder_.isEmpty()) storageFolder_ = storageFolderSource_();
    return storageFolder_;
}

std::optional<QString> LocalFilesManager::dictionaryAssetKey(const LocaleCode& locale) {
    static const QRegularExpression safe(QStringLiteral("^[a-z]{2,3}$"));
    // The pattern below is matched after this mapping because the mapped key, not the caller's
    // code, becomes part of a path.
    const QString key = languageDataCode(LocaleCode::canonicalLanguage(locale.languageCode).toLower());
    if (!safe.match(key).hasMatch()) return std::nullopt;
    return key;
}

QString LocalFilesManager::dictionaryFilePath(const QString& key) {
    return ensureStorageReady() + QLatin1Char('/') + kDictionariesFolder + QLatin1Char('/') + key +
           QStringLiteral(".csv");
}

std::vector<QStringList> LocalFilesManager::readDictionaryRows(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        // An empty file makes the next check download the dictionary.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (file.open(QIODevice::WriteOnly)) file.close();
        return {};
    }
    // A file that cannot be opened gives no rows, the same answer as an empty one, so callers
    // cannot tell the two apart.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return {};
    auto rows = readCsvRows(bytes);
    if (!rows.empty()) rows.erase(rows.begin());
    return rows;
}

bool LocalFilesManager::needsUpdate(std::optional<qint64> localSize, const QDateTime& localChanged,
                                    const std::optional<StorageMetadata>& remote) {
    // Tested before the remote metadata, so an empty file asks for a download even when that
    // metadata could not be read.
    if (localSize && *localSize == 0) return true;
    // With nothing to compare against, a file that has content is kept, and a missing one is not
    // fetched either.
    if (!remote) return false;
    if (!remote->updated) return true;
    const QDateTime changed = localSize ? localChanged : QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    // Equal times count as outdated: remote 10:00 against local 10:00 downloads, against local
    // 10:01 it does not.
    return !(remote->updated->toUtc() < changed);
}

QCoro::Task<void> LocalFilesManager::checkAndUpdateWordDictionary(LocaleCode locale) {
    ensureStorageReady();
    const auto key = dictionaryAssetKey(locale);
    if (!key) {
        log_.warning(QStringLiteral("No dictionary for the locale ") + locale.toString());
        co_return;
    }
    // A caller that finds a check under way waits for that one and starts no second download of
    // the same key.
    if (auto running = runningChecks_.value(*key)) {
        co_await running->wait();
        co_return;
    }
    auto run = std::make_shared<SharedRun>(*key);
    // Registered before checkByKey is called, because a QCoro task runs at once up to its first
    // suspension. Were the order reversed, a check that finished without suspending would remove
    // nothing and its finished run would then stay in the map.
    runningChecks_.insert(*key, run);
    auto check = checkByKey(*key, run);
    co_await check;
}

// Runs one check for a key and settles the shared run whatever happens. An exception is stored
// first, so that the register is cleared and the waiters are released before it goes on to the
// caller that started the check.
QCoro::Task<void> LocalFilesManager::checkByKey(QString key, std::shared_ptr<SharedRun> run) {
    std::exception_ptr failure;
    try {
        const QString target = dictionaryFilePath(key);
        const QFileInfo local(target);
        std::optional<qint64> size;
        QDateTime changed;
        if (local.exists()) {
            size = local.size();
            changed = local.metadataChangeTime();
            // Not every file system reports a metadata change time; the modification time then
            // takes its place.
            if (!changed.isValid()) changed = local.lastModified();
        }
        std::optional<StorageRef> ref;
        std::optional<StorageMetadata> metadata;
        // A metadata failure does not end the check. The reset value makes needsUpdate keep a file
        // with content, while an empty one is still downloaded, since ref is already set by then.
        try {
            ref = remoteDictionaryRef(key);
            auto lookup = fileStoragePod().metadata(*ref);
            metadata = co_await lookup;
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("Failed to read the metadata of dictionary ") + key, LogError(e));
            metadata.reset();
        }
        if (ref && needsUpdate(size, changed, metadata)) {
            auto download = atomicDownload(*ref, target, key);
            co_await download;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The entry goes before the run finishes, so a waiter that resumes and asks again starts a new
    // check and does not join the finished one.
    runningChecks_.remove(key);
    run->finish(failure);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> LocalFilesManager::atomicDownload(StorageRef ref, QString target, QString key) {
    // The temporary file sits in the target's folder so that the rename stays on one file system.
    // At 1700000000000 ms, "no.csv" gets "no.csv.1700000000000000.tmp"; the clock is read in
    // milliseconds, so the last three digits are zeros.
    const QString temp = target + QLatin1Char('.') +
                         QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000) +
                         QStringLiteral(".tmp");
    try {
        QDir().mkpath(QFileInfo(target).absolutePath());
        auto download = fileStoragePod().download(ref, temp);
        co_await download;
        if (!validateFileContent(temp, key, ref.fullPath(), target)) {
            removeIfPresent(temp);
            throw AppError(QStringLiteral("Downloaded dictionary ") + key + QStringLiteral(" failed validation"));
        }
        std::error_code ec;
        std::filesystem::rename(temp.toStdString(), target.toStdString(), ec);  // replaces atomically
        if (ec) throw AppError(QStringLiteral("Cannot replace dictionary ") + key + QStringLiteral(": ") +
                               QString::fromStdString(ec.message()));
    } catch (...) {
        removeIfPresent(temp);
        throw;
    }
}

// Goes from cheap checks to costly ones: existence, size, non-blank text, then the format.
// Exceptions while reading also end as false, and atomicDownload turns false into an AppError.
bool LocalFilesManager::validateFileContent(const QString& tempPath, const QString& key, const QString& remotePath,
                                            const QString& targetPath) {
    const auto details = [&](std::optional<qint64> size) {
        QString d = QStringLiteral(" (key=") + key + QStringLiteral(", remote=") + remotePath +
                    QStringLiteral(", target=") + targetPath + QStringLiteral(", temp=") + tempPath;
        if (size) d += QStringLiteral(", size=") + QString::number(*size);
        return d + QLatin1Char(')');
    };
    try {
        QFile file(tempPath);
        if (!file.exists()) {
            log_.warning(QStringLiteral("Dictionary validation failed: temp file is missing") + details({}));
            return false;
        }
        const qint64 size = file.size();
        if (size == 0) {
            log_.warning(QStringLiteral("Dictionary validation failed: temp file is empty") + details({}));
            return false;
        }
        if (!file.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("cannot open the file"));
        const QByteArray bytes = file.readAll();
        if (QString::fromUtf8(bytes).trimmed().isEmpty()) {
            log_.warning(QStringLiteral("Dictionary validation failed: temp file contains only whitespace") +
                         details(size));
            return false;
        }
        // Either name can select a format check, since the temporary path ends in ".tmp" and tells
        // nothing about the format.
        const auto endsWith = [&](const char* suffix) {
            return targetPath.endsWith(QLatin1String(suffix)) || remotePath.endsWith(QLatin1String(suffix));
        };
        if (endsWith(".json")) {
            try {
                (void)Json::parse(bytes.constData(), bytes.constData() + bytes.size());
            } catch (const std::exception& e) {
                log_.warning(QStringLiteral("Dictionary validation failed: invalid JSON") + details(size), LogError(e));
                return false;
            }
        }
        if (endsWith(".csv")) {
            const auto rows = readCsvRows(bytes);
            bool usable = false;
            // Starts at 1 to skip the header, so a file with a header alone is refused. One later
            // row with text in its first two fields is enough, and the loop stops there.
            for (std::size_t i = 1; i < rows.size() && !usable; ++i)
                usable = rows[i].size() >= 2 && !rows[i].at(0).trimmed().isEmpty() && !rows[i].at(1).trimmed().isEmpty();
            if (!usable) {
                log_.warning(QStringLiteral("Dictionary validation failed: CSV has no usable data rows") + details(size));
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Dictionary validation failed while reading temp file") + details({}), LogError(e));
        return false;
    }
}

QString LocalFilesManager::collectionImageFileName(const QString& imageId) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const QString id = safe.match(imageId).hasMatch() ? imageId : stableHash(imageId);
    // The id "ab-12" gives "v1_ab_12.webp". The same name is used on disk and for the remote
    // object, so changing it here changes what is requested.
    return QStringLiteral("v1_") + QString(id).replace(QLatin1Char('-'), QLatin1Char('_')) + QStringLiteral(".webp");
}

QCoro::Task<std::optional<QString>> LocalFilesManager::getCollectionImageFilePath(QString imageId) {
    const QString folder = ensureStorageReady() + QLatin1Char('/') + kCollectionImagesFolder;
    const QString name = collectionImageFileName(imageId);
    const QString path = folder + QLatin1Char('/') + name;
    if (!isInside(folder, path)) co_return std::nullopt;
    // A zero-length file counts as missing and is downloaded again.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() > 0) co_return path;
    try {
        QDir().mkpath(folder);
        auto download = fileStoragePod().download(fileStoragePod().root().child(kCollectionImagesFolder).child(name), path);
        co_await download;
    } catch (const CloudError& e) {
        if (e.code() != QLatin1String("object-not-found"))
            log_.error(QStringLiteral("failed to download collection image ") + name, LogError(e));
        log_.error(QStringLiteral("Failed to download collection image: ") + name);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("failed to download collection image ") + name, LogError(e));
        log_.error(QStringLiteral("Failed to download collection image: ") + name);
        co_return std::nullopt;
    }
    co_return path;
}

namespace {
bool hasBytes(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}
}  // namespace

// Names just the local file, and unlike collectionImageFileName keeps dashes: "ab-12" gives
// "ab-12.webp". The remote object is requested by the raw id.
QString LocalFilesManager::termImageThumbFileName(const QString& imageId) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return (safe.match(imageId).hasMatch() ? imageId : stableHash(imageId)) + QStringLiteral(".webp");
}

QCoro::Task<std::optional<QString>> LocalFilesManager::getTermImageSmallThumbFile(QString imageId) {
    if (auto it = rememberedThumbs_.constFind(imageId); it != rememberedThumbs_.cend()) {
        // The file can vanish after it was remembered, so the entry is checked against the disk
        // and dropped when stale.
        if (hasBytes(*it)) co_return std::as_const(*it);
        rememberedThumbs_.remove(imageId);
    }
    QString folder;
    try {
        folder = thumbsFolderSource_();
        QDir().mkpath(folder);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("failed to download term image thumb ") + imageId, LogError(e));
        co_return std::nullopt;
    }
    const QString file = folder + QLatin1Char('/') + termImageThumbFileName(imageId);
    if (!isInside(folder, file)) co_return std::nullopt;
    // The disk is asked before the missing set, so a file that has turned up since clears the
    // mark.
    if (hasBytes(file)) {
        rememberedThumbs_.insert(imageId, file);
        missingThumbs_.remove(imageId);
        co_return file;
    }
    if (missingThumbs_.contains(imageId)) co_return std::nullopt;
    if (auto running = runningThumbs_.value(imageId)) {
        // The run carries no path. A waiter reads the outcome from rememberedThumbs_, which
        // downloadThumb fills before it finishes the run.
        auto settled = running->settle();
        co_await settled;
        co_return rememberedThumbs_.contains(imageId) ? std::optional<QString>(rememberedThumbs_.value(imageId))
                                                      : std::nullopt;
    }
    auto run = std::make_shared<SharedRun>(imageId);
    runningThumbs_.insert(imageId, run);
    auto download = downloadThumb(imageId, file, run);
    co_return co_await download;
}

// A file with content is remembered; an empty or absent object is marked missing and not requested
// again. Other errors leave no mark, so a later call tries once more.
QCoro::Task<std::optional<QString>> LocalFilesManager::downloadThumb(QString imageId, QString file,
                                                                     std::shared_ptr<SharedRun> run) {
    std::optional<QString> result;
    try {
        auto download = fileStoragePod().download(
            fileStoragePod().root().child(QStringLiteral("term_images_v1_webp")).child(imageId + QStringLiteral(".webp")),
            file);
        co_await download;
        if (hasBytes(file)) {
            rememberedThumbs_.insert(imageId, file);
            missingThumbs_.remove(imageId);
            result = file;
        } else {
            missingThumbs_.insert(imageId);
        }
    } catch (const CloudError& e) {
        if (e.code() == QLatin1String("object-not-found"))
            missingThumbs_.insert(imageId);
        else
            log_.error(QStringLiteral("failed to download term image thumb ") + imageId, LogError(e));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("failed to download term image thumb ") + imageId, LogError(e));
    }
    if (!result && QFileInfo::exists(file) && !hasBytes(file)) QFile::remove(file);
    // Same order as in checkByKey: unregister first, then release the waiters. The run finishes
    // without an error even after a failed download.
    runningThumbs_.remove(imageId);
    run->finish(nullptr);
    co_return result;
}

}  // namespace tavirol
