#pragma once
// FirebaseService: the entry to the cloud services. `init` starts the default cloud app with
// the project options (read from the host's settings file, never from code) and starts the
// push set-up without waiting for it; a failure is logged ("start failed!") and never
// reaches the caller. Afterwards it hands out the handles bound to that app and the one
// shared stream of the signed-in cloud user.
#include "base/di/pod.h"
#include "platform/cloud_app.h"
#include "platform/cloud_identity.h"
#include "platform/document_store.h"
#include "platform/file_storage.h"
#include "platform/product_analytics_sink.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace tavirol {

class MessagingService;

// The shared stream of the signed-in cloud user: every listener gets the same events; one
// that connects late gets nothing until the next change.
class CloudUserStream : public QObject {
    Q_OBJECT
public:
    CloudUserStream();

signals:
    void userChanged(std::optional<tavirol::CloudUser> user);
};

class FirebaseService {
public:
    static inline const QString kOptionsFileName = QStringLiteral("cloud_options.json");

    // `optionsFile`: the settings file with the project options.
    explicit FirebaseService(QString optionsFile);
    ~FirebaseService();

    QCoro::Task<void> init();
    // The project options; throws CloudError when the settings file is missing or unusable.
    CloudAppOptions appOptions() const;

    // Throws (after logging "no firebase analytics instance found") when there is none.
    std::shared_ptr<ProductAnalyticsSink> analyticsInstance() const;
    std::shared_ptr<DocumentStore> firestoreInstance() const;
    std::shared_ptr<FileStorage> storageInstance() const;
    CloudUserStream& authUserStream();

private:
    QString optionsFile_;
    DevLogger log_{QStringLiteral("firebase_service")};
    std::unique_ptr<CloudUserStream> authUserStream_;
    std::shared_ptr<MessagingService> messaging_;
};

extern const Pod<FirebaseService> firebaseServicePod;

}  // namespace tavirol
