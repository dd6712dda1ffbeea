/*
 * Starts the default cloud app from the host's settings file and then launches the push set-up on
 * top of it. The cloud handles are fetched from their pods on each request, while the user stream
 * is built on first use and kept.
 */
#include "services/firebase/firebase_service.h"

#include "platform/host_assets.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/messaging_service.h"

namespace tavirol {

const Pod<FirebaseService> firebaseServicePod(
    [] { return std::make_shared<FirebaseService>(hostAssetsPod().path(FirebaseService::kOptionsFileName)); });

CloudUserStream::CloudUserStream() {
    // One subscription to the identity service, shared by every listener of this stream.
    const auto identity = cloudIdentityPod.get();
    // Signal to signal: this object emits whenever the identity service does, and Qt drops the
    // link when either object is destroyed.
    connect(identity.get(), &CloudIdentity::userChanged, this, &CloudUserStream::userChanged);
}

FirebaseService::FirebaseService(QString optionsFile) : optionsFile_(std::move(optionsFile)) {}

FirebaseService::~FirebaseService() = default;

CloudAppOptions FirebaseService::appOptions() const { return CloudAppOptions::fromFile(optionsFile_); }

QCoro::Task<void> FirebaseService::init() {
    try {
        log_.debug(QStringLiteral("starting firebase. Existing apps: [") + cloudAppPod().appNames().join(QStringLiteral(", ")) +
                   QLatin1Char(']'));
        // The options are read inside the try, so an unusable settings file ends in the log like a
        // failed start, with messaging_ left as it was.
        auto initializing = cloudAppPod().initializeDefault(appOptions());
        co_await std::move(initializing);
        // Held in a member because the detached token save goes on using this object after init
        // has returned.
        messaging_ = std::make_shared<MessagingService>();
        // Not awaited: the start-up goes on while the push set-up runs.
        cloud_support::startDetached(messaging_->init(), log_, QString::fromUtf8("push set-up failed"));
    } catch (const std::exception& e) {
        log_.wtf(QStringLiteral("start failed!"), e, cloud_support::currentStackTrace());
    }
}

std::shared_ptr<ProductAnalyticsSink> FirebaseService::analyticsInstance() const {
    try {
        return productAnalyticsSinkPod.get();
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("no firebase analytics instance found"), e, cloud_support::currentStackTrace());
        throw;
    }
}

std::shared_ptr<DocumentStore> FirebaseService::firestoreInstance() const { return documentStorePod.get(); }

std::shared_ptr<FileStorage> FirebaseService::storageInstance() const { return fileStoragePod.get(); }

CloudUserStream& FirebaseService::authUserStream() {
    if (!authUserStream_) authUserStream_ = std::make_unique<CloudUserStream>();
    return *authUserStream_;
}

}  // namespace tavirol
