/*
 * Decides which picture a collection view shows and runs the lookup of the stored copy. Property
 * setters fill a pending configuration, which is handed to the State object once the QML component
 * is complete. State holds the decisions as plain flags, while the model adds the coroutine, the
 * timer and the signals. A generation number ties each asynchronous result to the configuration
 * that asked for it. Within one configuration the choice only moves from network to local, and the
 * lookup starts at most once.
 */
#include "shared/components/collection_image.h"

#include "services/logger/logger_service.h"

#include <QPointer>
#include <QTimer>

namespace tavirol {

const Pod<CollectionImageFiles> collectionImageFilesPod;

namespace CollectionImage {

std::optional<QString> remoteUrl(const Config& c) {
    const QString thumb = c.thumbnailUrl.trimmed();
    if (!thumb.isEmpty()) return thumb;
    const QString image = c.imageUrl.trimmed();
    if (!image.isEmpty()) return image;
    return std::nullopt;
}

bool State::configure(const Config& c) {
    // The configured_ flag lets the first configuration through even when it equals the default,
    // blank one. That case still has to turn to the local picture.
    if (configured_ && c == config_) return false;
    configured_ = true;
    config_ = c;
    // Without an address there is nothing to fail first, so the local picture is chosen at once.
    // The remaining resets let a changed key or address try the network again.
    useLocal_ = !remoteUrl(c).has_value();
    networkFailedNow_ = false;
    switchScheduled_ = false;
    decodeFailed_ = false;
    lookup_ = LocalLookup::idle;
    path_.clear();
    return true;
}

bool State::networkFailed() {
    networkFailedNow_ = true;
    // The failure is recorded above even when no switch is due, so shows() leaves the network
    // picture immediately.
    if (useLocal_ || switchScheduled_) return false;
    switchScheduled_ = true;
    return true;
}

bool State::switchToLocal() {
    if (useLocal_) return false;
    useLocal_ = true;
    // False when a lookup has already begun, so the caller does not start a second one.
    return lookup_ == LocalLookup::idle;
}

bool State::startLookup() {
    if (lookup_ != LocalLookup::idle) return false;
    lookup_ = LocalLookup::pending;
    return true;
}

void State::lookupFinished(const std::optional<QString>& path) {
    // An empty path counts as missing, just like no path at all.
    path_ = path.value_or(QString());
    lookup_ = path_.isEmpty() ? LocalLookup::missing : LocalLookup::found;
}

Shows State::shows() const {
    // After a failure and before the scheduled switch, this test fails while the lookup is still
    // idle, so the placeholder shows.
    if (!useLocal_ && !networkFailedNow_ && remoteUrl(config_)) return Shows::network;
    switch (lookup_) {
    case LocalLookup::idle:
    case LocalLookup::pending: return Shows::placeholder;
    case LocalLookup::missing: return Shows::fallback;
    case LocalLookup::found: return decodeFailed_ ? Shows::fallback : Shows::local;
    }
    return Shows::fallback;
}

}  // namespace CollectionImage

namespace {
const DevLogger& collectionImageLog() {
    static const DevLogger logger(QStringLiteral("collection_image"));
    return logger;
}
}  // namespace

CollectionImageModel::CollectionImageModel(QObject* parent) : QObject(parent) {}

void CollectionImageModel::componentComplete() {
    complete_ = true;
    apply();
}

void CollectionImageModel::setImageKey(const QString& v) {
    if (v == pending_.imageKey) return;
    pending_.imageKey = v;
    emit configChanged();
    apply();
}

void CollectionImageModel::setThumbnailUrl(const QString& v) {
    if (v == pending_.thumbnailUrl) return;
    pending_.thumbnailUrl = v;
    emit configChanged();
    apply();
}

void CollectionImageModel::setImageUrl(const QString& v) {
    if (v == pending_.imageUrl) return;
    pending_.imageUrl = v;
    emit configChanged();
    apply();
}

void CollectionImageModel::apply() {
    // Before completion the setters only store their values, so the initial bindings result in one
    // configuration instead of a lookup for each property.
    if (!complete_) return;
    const bool wasLocal = state_.useLocal();
    if (!state_.configure(pending_)) return;
    ++generation_;  // a lookup of the old configuration no longer counts
    if (state_.useLocal()) startLookup();
    if (wasLocal != state_.useLocal()) emit useLocalChanged();
    emit changed();
}

void CollectionImageModel::startLookup() {
    if (!state_.startLookup()) return;
    ++lookups_;
    lookUp(state_.config().imageKey, generation_);
}

// The key is taken by value because the coroutine outlives the caller's reference across the
// suspension.
QCoro::Task<void> CollectionImageModel::lookUp(QString key, int generation) {
    QPointer<CollectionImageModel> self(this);
    std::optional<QString> path;
    try {
        const auto files = collectionImageFilesPod.get();
        auto lookup = files->getCollectionImageFilePath(key);
        path = co_await lookup;
    } catch (const std::exception& e) {
        // After an exception the path stays empty, so the code below records the lookup as missing
        // and the fallback appears.
        collectionImageLog().warning(QStringLiteral("No collection picture for ") + key + QStringLiteral(": ") + e.what());
    }
    // The model may be gone after the wait, so self is tested before any member is read.
    if (!self || generation != generation_) co_return;
    state_.lookupFinished(path);
    emit changed();
}

void CollectionImageModel::networkFailed() {
    const bool schedule = state_.networkFailed();
    emit changed();
    if (!schedule) return;
    // After the current frame, once: the view takes the local picture for good.
    QPointer<CollectionImageModel> self(this);
    // If a new configuration arrives before the timer fires, the numbers differ and its network
    // picture is not replaced because of the old failure.
    const int generation = generation_;
    QTimer::singleShot(0, this, [self, generation] {
        if (!self || generation != self->generation_) return;
        if (self->state_.switchToLocal()) self->startLookup();
        emit self->useLocalChanged();
        emit self->changed();
    });
}

void CollectionImageModel::localDecodeFailed() {
    state_.localDecodeFailed();
    emit changed();
}

QUrl CollectionImageModel::remoteUrl() const {
    const auto url = CollectionImage::remoteUrl(state_.config());
    // Becomes empty only with the switch itself, one event loop pass after the failure.
    return url && !state_.useLocal() ? QUrl(*url) : QUrl();
}

QUrl CollectionImageModel::localUrl() const {
    return state_.localPath().isEmpty() ? QUrl() : QUrl::fromLocalFile(state_.localPath());
}

QString CollectionImageModel::shows() const {
    switch (state_.shows()) {
    case CollectionImage::Shows::network: return QStringLiteral("network");
    case CollectionImage::Shows::placeholder: return QStringLiteral("placeholder");
    case CollectionImage::Shows::local: return QStringLiteral("local");
    case CollectionImage::Shows::fallback: return QStringLiteral("fallback");
    }
    return {};
}

}  // namespace tavirol
