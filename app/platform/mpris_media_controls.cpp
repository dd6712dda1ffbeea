/*
 * Publishes a player on D-Bus and turns the commands it receives into MediaControls signals.
 * MprisMediaControls holds the configuration and the last published state and item; the player
 * adaptor reads them to answer property requests and emits the signals through its parent.
 * Publishing stores the values at any time, but change signals go out only after start has
 * registered the object and the name.
 */
#include "platform/mpris_media_controls.h"
#include "platform/desktop_media_controls.h"

#include <QDBusMessage>
#include <QDBusMetaType>

#include <algorithm>
#include <cstdlib>

namespace tavirol {

namespace {
const QString kMprisPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
}  // namespace

// Only the connection is checked here. A name that is already taken shows up later, when start
// throws.
std::shared_ptr<MediaControls> makeDesktopMediaControls() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::make_shared<NoMediaControls>();
    return std::make_shared<MprisMediaControls>(bus);
}

// ---- the adaptors ----

MprisRootAdaptor::MprisRootAdaptor(MprisMediaControls* parent) : QDBusAbstractAdaptor(parent) {}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisMediaControls* parent) : QDBusAbstractAdaptor(parent), controls_(parent) {}

QString MprisPlayerAdaptor::playbackStatus() const { return MprisMediaControls::statusOf(controls_->state()); }
double MprisPlayerAdaptor::rate() const { return controls_->state().speed; }
QVariantMap MprisPlayerAdaptor::metadata() const { return MprisMediaControls::metadataOf(controls_->item()); }
// MPRIS counts in microseconds: 1500 ms is given as 1500000.
qlonglong MprisPlayerAdaptor::position() const { return controls_->state().positionMs * 1000; }

void MprisPlayerAdaptor::Play() { emit controls_->playRequested(); }
void MprisPlayerAdaptor::Pause() { emit controls_->pauseRequested(); }
void MprisPlayerAdaptor::PlayPause() { emit controls_->playPauseRequested(); }
void MprisPlayerAdaptor::Stop() { emit controls_->stopRequested(); }
void MprisPlayerAdaptor::Next() { emit controls_->skipRequested(controls_->configuration().fastForwardIntervalMs); }
void MprisPlayerAdaptor::Previous() { emit controls_->skipRequested(-controls_->configuration().rewindIntervalMs); }

void MprisPlayerAdaptor::Seek(qlonglong offsetUs) {
    // The offset is in microseconds and the target is held at zero or above: from 4000 ms, an
    // offset of -10000000 gives -6000, so 0 is requested. There is no upper limit here, so the
    // receiver may get a target past the end of the item.
    const qint64 target = std::max<qint64>(0, controls_->state().positionMs + offsetUs / 1000);
    emit controls_->seekRequested(target);
}

// The client names the track by the path it got from the metadata, so the path is rebuilt from the
// current item for the comparison. This drops a command meant for an item that has been replaced
// since.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    // MPRIS: a position for another track, or a negative one, is ignored.
    if (positionUs < 0 || trackId != MprisMediaControls::trackIdOf(controls_->item().id)) return;
    emit controls_->seekRequested(positionUs / 1000);
}

// ---- MprisMediaControls ----

MprisMediaControls::MprisMediaControls(QDBusConnection bus) : bus_(std::move(bus)) {
    // The adaptors belong to this object as QObject children and are deleted with it. They must
    // exist before start, because ExportAdaptors publishes the adaptors attached to the object.
    new MprisRootAdaptor(this);
    player_ = new MprisPlayerAdaptor(this);
}

MprisMediaControls::~MprisMediaControls() {
    // started_ is true only when both registrations succeeded, so a failed start leaves nothing to
    // undo here.
    if (!started_) return;
    bus_.unregisterObject(kPath);
    bus_.unregisterService(kService);
}

void MprisMediaControls::start(const MediaControlsConfiguration& configuration) {
    // Stored before the check below, so a repeated start still changes the intervals used by Next
    // and Previous without registering again.
    configuration_ = configuration;
    if (started_) return;
    if (!bus_.isConnected()) throw MediaControlsError(QStringLiteral("No D-Bus bus for the media controls"));
    // The object comes before the name, so a client that sees the name appear finds the player
    // already there.
    if (!bus_.registerObject(kPath, this, QDBusConnection::ExportAdaptors))
        throw MediaControlsError(QStringLiteral("Could not publish the media controls object: ") + bus_.lastError().message());
    if (!bus_.registerService(kService)) {
        // Takes back the first registration, so that a later start can try both again.
        bus_.unregisterObject(kPath);
        throw MediaControlsError(QStringLiteral("Could not take the name ") + kService + QStringLiteral(": ") +
                                 bus_.lastError().message());
    }
    started_ = true;
}

QString MprisMediaControls::statusOf(const MediaPlaybackState& state) {
    // Playing wins over the processing state. When not playing, loading, buffering and ready all
    // read as "Paused".
    if (state.playing) return QStringLiteral("Playing");
    if (state.processingState == MediaProcessingState::completed || state.processingState == MediaProcessingState::idle)
        return QStringLiteral("Stopped");
    return QStringLiteral("Paused");
}

// D-Bus path elements allow only ASCII letters, digits and underscores, so each other character
// becomes an underscore: "ep-12/a" ends the path as "ep_12_a". An empty id gives the MPRIS path
// for no track, since a path may not end in a slash.
QDBusObjectPath MprisMediaControls::trackIdOf(const QString& itemId) {
    QString safe;
    for (const QChar c : itemId)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    if (safe.isEmpty()) return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/Track/") + safe);
}

QVariantMap MprisMediaControls::metadataOf(const MediaItem& item) {
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackIdOf(item.id)));
    // Without an id the map holds just the track id, which is then the NoTrack path.
    if (item.id.isEmpty()) return m;
    m.insert(QStringLiteral("xesam:title"), item.title);
    m.insert(QStringLiteral("xesam:album"), item.album);
    m.insert(QStringLiteral("xesam:artist"), QStringList{item.artist});
    // Left out when the duration is unknown; 90000 ms becomes 90000000 microseconds.
    if (item.durationMs) m.insert(QStringLiteral("mpris:length"), qlonglong(*item.durationMs * 1000));
    if (!item.artUri.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), item.artUri);
    return m;
}

void MprisMediaControls::publishState(const MediaPlaybackState& state) {
    const MediaPlaybackState before = state_;
    // Stored before anything is announced, so a client that reads a property in answer to the
    // signal gets the new value.
    state_ = state;
    QVariantMap changed;
    // Compares the resulting texts, so a step from loading to buffering while paused announces
    // nothing.
    if (statusOf(before) != statusOf(state)) changed.insert(QStringLiteral("PlaybackStatus"), statusOf(state));
    if (before.speed != state.speed) changed.insert(QStringLiteral("Rate"), state.speed);
    if (!changed.isEmpty()) announce(changed);
    // A jump (more than a second off the steady course) is told to the listeners.
    if (started_ && std::abs(state.positionMs - before.positionMs) > 1000 && !state.playing == !before.playing)
        emit player_->Seeked(qlonglong(state.positionMs) * 1000);
}

void MprisMediaControls::publishItem(const MediaItem& item) {
    // Publishing an equal item again sends no signal.
    if (item == item_) return;
    item_ = item;
    announce({{QStringLiteral("Metadata"), metadataOf(item)}});
}

void MprisMediaControls::announce(const QVariantMap& changed) {
    if (!started_) return;
    auto signal = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface, the changed values and the names of properties to
    // read again. The last list is empty because the new values travel in the signal.
    signal << kMprisPlayerInterface << changed << QStringList();
    bus_.send(signal);
}

}  // namespace tavirol
