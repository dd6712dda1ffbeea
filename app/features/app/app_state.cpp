/*
 * Keeps one application-wide state record and the package information, and shows both to QML. The
 * pod owns the single instance and create() hands that same object to the engine, so C++ and QML
 * see the same state.
 */
#include "features/app/app_state.h"

#include "services/logger/logger_service.h"

#include <QQmlEngine>

namespace tavirol {

const Pod<AppStateNotifier> appStatePod([] { return std::make_shared<AppStateNotifier>(nullptr); });

AppStateNotifier::AppStateNotifier(QObject* parent) : QObject(parent) {
    try {
        // If reading fails, info_ stays empty: the version and build number are then empty strings
        // and the testing check gives false.
        info_ = packageInfoSourcePod().packageInfo();
    } catch (const std::exception& e) {
        DevLogger::root().warning(QStringLiteral("Could not read the package information"), e);
    }
}

AppStateNotifier* AppStateNotifier::create(QQmlEngine*, QJSEngine*) {
    auto* notifier = appStatePod.get().get();
    // The pod owns this object; without the explicit C++ ownership the engine could delete it as
    // well.
    QQmlEngine::setObjectOwnership(notifier, QQmlEngine::CppOwnership);
    return notifier;
}

void AppStateNotifier::setState(AppState state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

QString AppStateNotifier::appVersion() const { return info_ ? info_->version : QString(); }

QString AppStateNotifier::appBuildNumber() const { return info_ ? info_->buildNumber : QString(); }

bool AppStateNotifier::isTestingPlatform() {
    if (!storeName_) {
        const QString name = info_ && info_->installerStore ? *info_->installerStore : QString();
        storeName_ = name.toLower();
        DevLogger::root().info(QStringLiteral("storename: ") + *storeName_);
    }
    return storeName_->contains(QStringLiteral("test"));
}

// A build may set TAVIROL_AVATAR_LINK; this build has no avatar service.
QString AppStateNotifier::avatarLink() {
#ifdef TAVIROL_AVATAR_LINK
    return QStringLiteral(TAVIROL_AVATAR_LINK);
#else
    return {};
#endif
}

}  // namespace tavirol
