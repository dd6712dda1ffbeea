#pragma once
// The listening player: AudioPlayerNotifier plays the user's listening recordings (an audio
// list or a story) and is the one object the player screens, the recordings tab and the
// system media controls talk to. One instance serves the application
// (`audioPlayerStateProvider`).
//
// A load asks the renderer for the recording's playback session (cached first, rendered when
// needed) and applies it: the parts, the manifest's timed segments and the combined audio.
// Playing from a part loads the combined file into PlayerService's recording player at the
// part's first segment and follows its positions: the segment at each position names the
// current part, segment type and spoken text. Within 300 ms of the end the recording
// pauses; in ReplayMode::infiniteRepeat the next recording of the current pair (in the
// recordings list's order) starts 3 s later, and the last one just stays paused.
//
// Reading: `state()` and the signal `stateChanged`. Commands for screens:
//   loadRecording, loadAndPlay, playPauseButton, play, pause, stop, seek,
//   updateCurrentPosition, fastForward, fastBackward (±10 s, clamped), playStory,
//   playAudioListItems (from a part), rebuildAndPlay (after a settings change),
//   updatePlaybackSpeed, updateReplayMode, resetState (at log-out).
// Failures while loading, playing from a part and moving to the next recording are logged
// (group "AudioPlayerNotifier"), never thrown; a failed load leaves the player stopped with
// `loadingError` "Failed to load audio playback session".
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/services/audio_playback_session.h"
#include "shared/services/audio_player/audio_controls.h"
#include "shared/services/audio_player/audio_player_state.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

// Where the player gets sessions and the recordings of the current pair from.
class PlaybackSessionSource {
public:
    virtual ~PlaybackSessionSource() = default;
    // What is on disk already; never renders.
    virtual QCoro::Task<std::optional<AudioPlaybackSession>> loadCached(std::int64_t recordingId) = 0;
    // Rendered when needed; `rebuild` renders with the current settings and voices.
    virtual QCoro::Task<std::optional<AudioPlaybackSession>> load(std::int64_t recordingId, bool rebuild) = 0;
    // The user's recordings of the current pair, sorted in the recordings list's order.
    virtual QCoro::Task<std::vector<Recording>> sortedRecordingsOfCurrentPair() = 0;
};

// Over AudioRendererService, RecordingsService and recordingsSortByProvider.
class RendererPlaybackSessionSource final : public PlaybackSessionSource {
public:
    QCoro::Task<std::optional<AudioPlaybackSession>> loadCached(std::int64_t recordingId) override;
    QCoro::Task<std::optional<AudioPlaybackSession>> load(std::int64_t recordingId, bool rebuild) override;
    QCoro::Task<std::vector<Recording>> sortedRecordingsOfCurrentPair() override;
};

extern const Pod<PlaybackSessionSource> playbackSessionSourcePod;

struct AudioPlayerSettings {
    std::chrono::milliseconds endMargin{300};
    std::chrono::milliseconds nextRecordingDelay{3000};
    std::chrono::milliseconds skip{10000};
    // Waits before the next recording; tests drive it by hand.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
};

class AudioPlayerNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString kLoadingError = QStringLiteral("Failed to load audio playback session");

    explicit AudioPlayerNotifier(AudioPlayerSettings settings = {});
    // Cancels the subscriptions and disposes the controls (which end the continuous playback).
    ~AudioPlayerNotifier() override;

    const AudioPlayerState& state() const { return state_; }
    bool controlsReady() const { return controlsReady_; }
    AudioControls& controls() { return *controls_; }

    // ---- loading ----
    // Loads the recording (id as text; not a number is none): the cached session unless
    // `rebuildWithCurrentSettings`, else rendered. Pauses a playing recording first.
    QCoro::Task<void> loadRecording(QString recordingId, bool rebuildWithCurrentSettings = false);
    // Loads unless the recording is loaded and complete, then plays from its first part.
    QCoro::Task<void> loadAndPlay(QString recordingId);
    // Renders with the current settings, then plays from the first part.
    QCoro::Task<void> rebuildAndPlay(QString recordingId);
    // The next recording of the current pair, 3 s after the end; a second call while one
    // runs does nothing.
    QCoro::Task<void> loadNextRecording();

    // ---- playing ----
    // Playing: pause. Paused: play (from 0 when at the end). Stopped: loadAndPlay. A press
    // while another is handled is ignored; a failure is passed on.
    QCoro::Task<void> playPauseButton();
    QCoro::Task<void> play();
    // Only while playing.
    QCoro::Task<void> pause();
    // Stops the recording player (not waited for), publishes the stopped controls.
    void stop();
    QCoro::Task<void> seek(qint64 positionMs);
    void updateCurrentPosition(qint64 positionMs);
    QCoro::Task<void> fastForward();
    QCoro::Task<void> fastBackward();
    // From the part's first segment (the manifest's first when the part has none).
    QCoro::Task<void> playStory(std::optional<std::int64_t> partId = std::nullopt);
    QCoro::Task<void> playAudioListItems(std::optional<std::int64_t> partId = std::nullopt);

    // ---- settings of the session ----
    void updatePlaybackSpeed(double speed);
    void updateReplayMode(ReplayMode mode);
    // Back to the start state; the players and controls are left as they are.
    void resetState();

    // The segment at a position: the first with start ≤ p < end, else the last; none
    // without segments.
    static std::optional<AudioPlaybackSegment> segmentForPosition(const std::optional<AudioPlaybackManifest>& manifest,
                                                                  qint64 positionMs);
    // The file address of the artwork ("playback_image.png" in the private temporary
    // folder), written from the application icon when missing; empty when it cannot be.
    static QString ensureArtwork();

signals:
    void stateChanged();

private:
    void setState(AudioPlayerState state);
    QCoro::Task<void> initializeControls();
    void onPlayerState(int state);
    void followPosition(qint64 positionMs);
    void highlight(qint64 positionMs);
    void handlePlaybackCompletion(qint64 positionMs);
    void applySession(const AudioPlaybackSession& session);
    QCoro::Task<void> failLoad();
    bool canReplay(std::optional<std::int64_t> id) const;
    std::optional<std::int64_t> firstPlayablePartId() const;
    QCoro::Task<void> startPlay(std::optional<std::int64_t> partId);
    QCoro::Task<void> playFromPart(std::optional<std::int64_t> partId, bool story);
    QCoro::Task<void> playPauseBody();
    QCoro::Task<void> nextBody();
    void runDetached(QCoro::Task<void> task, QString what);

    AudioPlayerSettings settings_;
    AudioPlayerState state_;
    std::unique_ptr<AudioControls> controls_;
    bool controlsReady_ = false;
    bool loadingNext_ = false;
    bool playPauseBusy_ = false;
    std::optional<int> lastPlayerState_;
    std::optional<qint64> lastPosition_;
    QMetaObject::Connection playerStateConnection_;
    QMetaObject::Connection positionConnection_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("AudioPlayerNotifier")};
};

extern const Pod<AudioPlayerNotifier> audioPlayerStateProvider;

// ---- the player panel's choices, kept for the life of the application ----

// The playback speed: 1.0, 1.25, 1.5, 1.75, 2.0, 0.75, in this cycle.
class PlaybackSpeedNotifier : public QObject {
    Q_OBJECT
public:
    static const std::vector<double>& speeds();
    double speed() const { return speed_; }
    // The next speed of the cycle; a speed not in it goes to 1.0.
    double cycleSpeed();
    void setSpeed(double speed);
signals:
    void changed();

private:
    double speed_ = 1.0;
};

extern const Pod<PlaybackSpeedNotifier> playbackSpeedProvider;

class ReplayModeNotifier : public QObject {
    Q_OBJECT
public:
    ReplayMode mode() const { return mode_; }
    ReplayMode cycleReplay();
signals:
    void changed();

private:
    ReplayMode mode_ = ReplayMode::infiniteRepeat;
};

extern const Pod<ReplayModeNotifier> replayModeProvider;

// The recordings list's feed: none while loading, then every list of the user's recordings
// of the current pair as it changes. Each screen makes its own (`recordingsScreenPod()`),
// which ends with it.
class RecordingsScreenFeed : public QObject {
    Q_OBJECT
public:
    explicit RecordingsScreenFeed(QObject* parent = nullptr);
    const std::optional<std::vector<Recording>>& recordings() const { return recordings_; }
signals:
    void changed();

private:
    std::optional<std::vector<Recording>> recordings_;
};

std::unique_ptr<RecordingsScreenFeed> recordingsScreenPod();

}  // namespace tavirol
