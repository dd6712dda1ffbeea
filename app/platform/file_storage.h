#pragma once
// Cloud file storage: objects named by path in one bucket, their metadata (with the update
// time) and download into a local file. Failures are CloudError with the provider's code
// ("object-not-found" for a missing object). The desktop keeps the objects as files under
// "cloud/storage/" in the support folder (update time = the file's modification time); each
// path segment of a reference must be one safe segment. An object missing there is read
// from the folder of default objects when one is given (the host's assets ship some).
#include "base/di/pod.h"
#include "base/time/instant.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavirol {

// A reference to an object: the bucket and the path's segments. No request is made to
// form one.
struct StorageRef {
    QString bucket;
    QStringList segments;

    // `name` is taken as one segment, whatever it holds (the store checks it).
    StorageRef child(const QString& name) const {
        StorageRef r = *this;
        r.segments.append(name);
        return r;
    }
    QString fullPath() const { return segments.join(QLatin1Char('/')); }
    QString name() const { return segments.isEmpty() ? QString() : segments.last(); }
    bool operator==(const StorageRef&) const = default;
};

struct StorageMetadata {
    QString bucket;
    QString fullPath;
    QString name;
    qint64 size = 0;
    std::optional<Instant> updated;
    bool operator==(const StorageMetadata&) const = default;
};

class FileStorage {
public:
    virtual ~FileStorage() = default;
    virtual QString bucket() const = 0;
    StorageRef root() const { return StorageRef{bucket(), {}}; }
    virtual QCoro::Task<StorageMetadata> metadata(StorageRef ref) = 0;
    // Writes the object's bytes into `localFile`.
    virtual QCoro::Task<void> download(StorageRef ref, QString localFile) = 0;
};

class DesktopFileStorage final : public FileStorage {
public:
    // `root` gives the storage folder (by default "<support>/cloud/storage").
    explicit DesktopFileStorage(QString bucket, std::function<QString()> root = {},
                                std::function<QString()> defaults = {});

    QString bucket() const override { return bucket_; }
    QCoro::Task<StorageMetadata> metadata(StorageRef ref) override;
    QCoro::Task<void> download(StorageRef ref, QString localFile) override;

    // The file of an object; throws CloudError("invalid-argument") for an unsafe segment.
    QString objectPath(const StorageRef& ref) const;

private:
    QString bucket_;
    std::function<QString()> root_;
    std::function<QString()> defaults_;
};

extern const Pod<FileStorage> fileStoragePod;

}  // namespace tavirol
