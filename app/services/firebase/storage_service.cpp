/*
 * Builds references to objects in the cloud file storage, reads a dictionary's metadata and
 * downloads objects. References are all derived from the root of one FileStorage, which is
 * obtained on first use and then kept. Building a reference checks no names; that happens in the
 * two tasks that make requests. They also differ in failure: the dictionary lookup logs and
 * returns an empty pair, while a download logs and raises the error again.
 */
#include "services/firebase/storage_service.h"

#include "platform/cloud_common.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/firebase_service.h"

namespace tavirol {

const Pod<StorageService> storageServicePod([] { return std::make_shared<StorageService>(); });

std::shared_ptr<FileStorage> StorageService::storage() {
    // Obtained lazily, so creating the service does not touch Firebase; the first reference built
    // does.
    if (!storage_) storage_ = firebaseServicePod().storageInstance();
    return storage_;
}

StorageRef StorageService::rootRef() { return storage()->root(); }
StorageRef StorageService::wordsDictionaries() {
    return rootRef().child(QStringLiteral("dictionaries_v2")).child(QStringLiteral("word_dictionaries"));
}
StorageRef StorageService::collectionImages() { return rootRef().child(QStringLiteral("collection_images")); }
StorageRef StorageService::termImages() { return rootRef().child(QStringLiteral("term_images_v1_webp")); }

// The id is used as it stands; downloadFile checks the resulting segments.
StorageRef StorageService::getCollectionImage(const QString& imageId) {
    return collectionImages().child(imageId + QStringLiteral(".webp"));
}

StorageRef StorageService::getTermImage(const QString& imageId) { return termImages().child(imageId + QStringLiteral(".webp")); }

QCoro::Task<std::pair<std::optional<StorageRef>, std::optional<StorageMetadata>>> StorageService::getWordsDictionary(
    LocaleParts locale) {
    // Only the language counts: en-US and en-GB both lead to the same file.
    const QString code = canonicalLanguageCode(locale.languageCode);
    try {
        // The code names one object: anything that is no single path segment is refused.
        cloud_files::requireSinglePathSegment(code, "a language code");
        const StorageRef ref = wordsDictionaries().child(code + QStringLiteral(".csv"));
        // This local reference keeps the storage object alive while the coroutine is suspended.
        const std::shared_ptr<FileStorage> files = storage();
        const StorageMetadata metadata = co_await files->metadata(ref);
        // The reference is returned only once its metadata arrived, so the caller gets both or
        // neither.
        co_return std::pair{std::optional(ref), std::optional(metadata)};
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("failed to get words ") + code + QStringLiteral(" dictionary"), e,
                   cloud_support::currentStackTrace());
    }
    co_return std::pair<std::optional<StorageRef>, std::optional<StorageMetadata>>{};
}

// Both parameters are taken by value so that the coroutine owns them across the suspension;
// references could dangle.
QCoro::Task<void> StorageService::downloadFile(StorageRef ref, QString file) {
    try {
        // Every segment names one object or folder: an image id holding "/" or ".." is refused.
        for (const auto& segment : ref.segments) cloud_files::requireSinglePathSegment(segment, "an object name");
        const std::shared_ptr<FileStorage> files = storage();
        co_await files->download(ref, file);
    } catch (const CloudError& e) {
        // A missing object gets only a debug entry, but is still raised so that the caller learns
        // that no file was written.
        if (e.code() == QLatin1String("object-not-found")) {
            log_.debug(QStringLiteral("No file found in storage ") + ref.name());
        } else {
            log_.error(QStringLiteral("failed to download: ") + ref.fullPath() + QStringLiteral(", ") + ref.bucket +
                           QStringLiteral(", ") + e.code(),
                       e, cloud_support::currentStackTrace());
        }
        // A bare throw keeps the original exception, so callers can still read its code.
        throw;
    } catch (const std::exception& e) {
        log_.wtf(QStringLiteral("failed to download: ") + ref.fullPath(), e);
        throw;
    }
}

}  // namespace tavirol
