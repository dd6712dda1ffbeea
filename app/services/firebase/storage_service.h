#pragma once
// StorageService: the objects of the cloud file storage the application reads: the word
// dictionaries ("dictionaries_v2/word_dictionaries/<language>.csv", the language code in
// its current form), the pictures of dictionary collections ("collection_images/<id>.webp")
// and of terms ("term_images_v1_webp/<id>.webp").
#include "api/client_environment.h"
#include "base/di/pod.h"
#include "platform/file_storage.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <utility>

namespace tavirol {

class StorageService {
public:
    // The reference and metadata of a language's dictionary; two nothings when either step
    // fails (logged). A language code that is no single path segment fails that way too.
    QCoro::Task<std::pair<std::optional<StorageRef>, std::optional<StorageMetadata>>> getWordsDictionary(LocaleParts locale);
    // No request is made.
    StorageRef getCollectionImage(const QString& imageId);
    StorageRef getTermImage(const QString& imageId);
    // Writes the object into `file`; every failure is logged and raised again.
    QCoro::Task<void> downloadFile(StorageRef ref, QString file);

    StorageRef rootRef();
    StorageRef wordsDictionaries();
    StorageRef collectionImages();
    StorageRef termImages();

private:
    std::shared_ptr<FileStorage> storage();

    std::shared_ptr<FileStorage> storage_;
    DevLogger log_{QStringLiteral("storage_service")};
};

extern const Pod<StorageService> storageServicePod;

}  // namespace tavirol
