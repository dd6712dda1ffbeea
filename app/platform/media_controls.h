#pragma once
// The system's media controls (lock screen, notification, media keys): the application
// shows one media item and its playback state there, and the system sends back the user's
// commands. A phone runs them as a background audio service; the desktop publishes an MPRIS
// player on the session bus (`MprisMediaControls`), or nothing when there is no bus
// (`NoMediaControls`, which logs that once).
//
// Use: `start` once with the configuration, then `publishState` and `publishItem` whenever
// they change. Commands arrive as signals on the interface thread; rewind, fast forward,
// next and previous arrive as `skipRequested` with the configured interval (negative back).
#include "base/di/pod.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavirol {

struct MediaControlsConfiguration {
    QString notificationChannelId;
    QString notificationChannelName;
    QString notificationIcon;
    bool resumeOnClick = true;
    bool showBadge = false;
    bool clickOpensApplication = true;
    bool ongoingNotification = true;
    bool stopForegroundOnPause = true;
    qint64 fastForwardIntervalMs = 10000;
    qint64 rewindIntervalMs = 10000;
    bool preloadArtwork = false;
    bool operator==(const MediaControlsConfiguration&) const = default;
};

enum class MediaProcessingState { idle, loading, buffering, ready, completed };

// One button of the controls: its icon and label as the system shows them.
struct MediaControl {
    QString icon;
    QString label;
    bool operator==(const MediaControl&) const = default;
};

struct MediaPlaybackState {
    QList<MediaControl> controls;
    QStringList systemActions;  // "rewind", "play", "pause", "fastForward", "seek", ...
    MediaProcessingState processingState = MediaProcessingState::idle;
    bool playing = false;
    qint64 positionMs = 0;
    double speed = 1.0;
    bool operator==(const MediaPlaybackState&) const = default;
};

struct MediaItem {
    QString id;
    QString title;
    QString album;
    QString artist;
    std::optional<qint64> durationMs;
    QString artUri;  // a file:// address, or empty
    bool playable = true;
    bool operator==(const MediaItem&) const = default;
};

class MediaControls : public QObject {
    Q_OBJECT
public:
    // Begins showing controls; may throw (the caller logs).
    virtual void start(const MediaControlsConfiguration& configuration) = 0;
    virtual void publishState(const MediaPlaybackState& state) = 0;
    virtual void publishItem(const MediaItem& item) = 0;

signals:
    void playRequested();
    void pauseRequested();
    // A headset click or the play/pause key.
    void playPauseRequested();
    // Stop, or the notification dismissed.
    void stopRequested();
    void seekRequested(qint64 positionMs);
    // Rewind, fast forward, previous and next: a move relative to the position.
    void skipRequested(qint64 offsetMs);
};

// Where there is no bus to publish on: nothing is shown, nothing arrives.
class NoMediaControls final : public MediaControls {
public:
    void start(const MediaControlsConfiguration& configuration) override;
    void publishState(const MediaPlaybackState&) override {}
    void publishItem(const MediaItem&) override {}
};

// Bound by the composition root.
extern const Pod<MediaControls> mediaControlsPod;

}  // namespace tavirol
