#pragma once
// AudioControls: the listening player's side of the system media controls
// (platform/media_controls.h). It plays, pauses, stops and seeks the recording player of
// PlayerService, holds the audio session open ("recording_player") while a recording plays,
// and publishes the recording as one media item with its play state and position.
//
// Published states: playing and paused show rewind, play or pause, fast forward, with the
// position and the speed 1.0; loading shows no controls; stopped is a completed state
// without controls. Only updateSpeed publishes another speed. Commands from the system
// arrive as this object's signals (the notifier decides what they do).
#include "platform/media_controls.h"
#include "shared/services/audio_player/audio_player_state.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace tavirol {

class AudioControls : public QObject {
    Q_OBJECT
public:
    // The configuration the controls start with.
    static MediaControlsConfiguration configuration();

    AudioControls();
    // Ends the continuous playback (not waited for).
    ~AudioControls() override;

    // Starts the media controls, then the audio session. Failures reach the caller.
    QCoro::Task<void> init();
    // Opens the continuous playback, then plays the recording player.
    QCoro::Task<void> play();
    // Closes the continuous playback, then pauses the recording player.
    QCoro::Task<void> pause();
    // Closes the continuous playback, stops the recording player, publishes stopped.
    QCoro::Task<void> stop();
    QCoro::Task<void> seek(qint64 positionMs);
    // Republishes the current playback state with the position.
    void updatePosition(qint64 positionMs);
    // Sets the recording player's speed (not waited for) and republishes the state with it.
    void updateSpeed(double speed);

    void publishPlaying(qint64 positionMs);
    void publishPaused(qint64 positionMs);
    void publishLoading();
    // A completed state without controls, and an empty media item.
    void publishStopped();
    void publishItem(const MediaItem& item);

    double speed() const { return speed_; }
    const MediaPlaybackState& playbackState() const { return state_; }

signals:
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void seekRequested(qint64 positionMs);
    void skipRequested(qint64 offsetMs);

private:
    void publish(MediaPlaybackState state);

    std::shared_ptr<MediaControls> controls_;
    MediaPlaybackState state_;
    double speed_ = 1.0;
};

}  // namespace tavirol
