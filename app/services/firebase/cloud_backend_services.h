#pragma once
// The desktop's document store, file storage and callable functions: clients of the cloud
// backend's "/cloud/v1" routes (see cloud_backend_client.h), signed in with the identity
// service's ID token. A kept token that the backend refuses is renewed once.
//
// - Documents: the signed-in user's own "users" document, and the "opened" mark of a
//   notification log; the backend refuses anything else ("permission-denied"). Without a
//   backend: "unavailable".
// - Storage: metadata and download of the backend's objects (it starts with the host's
//   default objects). Without a backend: "retry-limit-exceeded".
// - Functions: "receiveUserFeedback", "checkUserExists", "updateNotificationTime" and
//   "scheduleRevivalPushIfNeeded". Without a backend: "unavailable".
#include "platform/cloud_functions.h"
#include "platform/document_store.h"
#include "platform/file_storage.h"
#include "services/firebase/cloud_backend_client.h"

#include <memory>

namespace tavirol {

class CloudBackendDocumentStore final : public DocumentStore {
public:
    explicit CloudBackendDocumentStore(std::shared_ptr<CloudBackendClient> backend) : backend_(std::move(backend)) {}

    QCoro::Task<std::optional<Json>> get(QString collection, QString id) override;
    QCoro::Task<void> set(QString collection, QString id, Json data, bool merge) override;
    QCoro::Task<void> update(QString collection, QString id, std::vector<FieldChange> changes) override;
    QCoro::Task<void> remove(QString collection, QString id) override;

private:
    QCoro::Task<Json> send(QByteArray method, QString collection, QString id, std::optional<Json> body);

    std::shared_ptr<CloudBackendClient> backend_;
};

class CloudBackendFileStorage final : public FileStorage {
public:
    CloudBackendFileStorage(QString bucket, std::shared_ptr<CloudBackendClient> backend)
        : bucket_(std::move(bucket)), backend_(std::move(backend)) {}

    QString bucket() const override { return bucket_; }
    QCoro::Task<StorageMetadata> metadata(StorageRef ref) override;
    QCoro::Task<void> download(StorageRef ref, QString localFile) override;

private:
    QString bucket_;
    std::shared_ptr<CloudBackendClient> backend_;
};

class CloudBackendFunctions final : public CloudFunctions {
public:
    explicit CloudBackendFunctions(std::shared_ptr<CloudBackendClient> backend) : backend_(std::move(backend)) {}
    QCoro::Task<Json> call(QString name, Json data) override;

private:
    std::shared_ptr<CloudBackendClient> backend_;
};

// Sends `call` with the signed-in user's ID token (none when nobody is signed in); a
// refused token is renewed once and the call sent again.
QCoro::Task<Json> sendSignedIn(CloudBackendClient& backend, CloudBackendClient::Call call, QByteArray* raw = nullptr);

}  // namespace tavirol
