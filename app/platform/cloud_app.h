#pragma once
// The cloud app: the connection to the cloud project that the document store, file storage,
// analytics and push messaging are bound to. Its options are settings of the build, never
// constants of the code: the desktop host carries them in "cloud_options.json" among its
// assets. The API key among them is a secret: starting the app registers it with the log's
// masking, so it never reaches the log.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tavirol {

struct CloudAppOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString storageBucket;
    QString androidClientId;
    QString iosClientId;
    QString iosBundleId;

    bool operator==(const CloudAppOptions&) const = default;

    // Reads a JSON object with the keys "apiKey", "appId", "messagingSenderId",
    // "projectId", "storageBucket", "androidClientId", "iosClientId", "iosBundleId".
    // Throws CloudError("failed-precondition") for a missing or unreadable file, a value
    // that is not a text or an empty "apiKey", "appId" or "projectId". The error never
    // quotes a value of the file.
    static CloudAppOptions fromFile(const QString& path);
};

class CloudApp {
public:
    virtual ~CloudApp() = default;
    // The names of the apps already started in this process.
    virtual QStringList appNames() const = 0;
    // Starts the default app with the options; throws CloudError when it cannot start.
    virtual QCoro::Task<void> initializeDefault(CloudAppOptions options) = 0;
    virtual bool isStarted() const = 0;
};

// The desktop's cloud app: checks the options and keeps them; nothing leaves the machine.
class DesktopCloudApp final : public CloudApp {
public:
    QStringList appNames() const override;
    QCoro::Task<void> initializeDefault(CloudAppOptions options) override;
    bool isStarted() const override { return started_; }
    const CloudAppOptions& options() const { return options_; }

private:
    bool started_ = false;
    CloudAppOptions options_;
};

extern const Pod<CloudApp> cloudAppPod;

}  // namespace tavirol
