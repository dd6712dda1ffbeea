/*
 * Drives the recording player and keeps the system's media controls in step with it. Play, pause
 * and stop change the continuous playback of the shared audio session first and the player second.
 * States reach the controls through publish, which also keeps the last one, so that a position or
 * speed update can change a single value of it. Commands from the system are only passed on as
 * signals; the player is not touched until the receiver calls back. The controls are started by
 * init, not by the constructor.
 */
#include "shared/services/audio_player/audio_controls.h"

#include "services/logger/logger_service.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/player_service/player_service.h"

namespace tavirol {

namespace {

const DevLogger& audioControlsLog() {
    static const DevLogger log(QStringLiteral("AudioControls"));
    return log;
}

// Runs a step nobody waits for; its failure is logged.
void runControlsStep(QCoro::Task<void> task, QString what) {
    // The lambda captures nothing and takes both values as parameters: a coroutine's parameters
    // live in its frame, while captures would go with the temporary lambda at the end of this
    // statement. The coroutine runs on after its returned task is dropped.
    [](QCoro::Task<void> t, QString w) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            audioControlsLog().info(w + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        }
    }(std::move(task), std::move(what));
}

// The button and the action offered are the opposite of what goes on: pause while playing, play
// otherwise.
MediaPlaybackState controlsPlaybackState(bool playing, qint64 positionMs) {
    MediaPlaybackState s;
    s.controls = {{QStringLiteral("drawable/audio_service_fast_rewind"), QStringLiteral("Rewind")},
                  playing ? MediaControl{QStringLiteral("drawable/audio_service_pause"), QStringLiteral("Pause")}
                          : MediaControl{QStringLiteral("drawable/audio_service_play_arrow"), QStringLiteral("Play")},
                  {QStringLiteral("drawable/audio_service_fast_forward"), QStringLiteral("Fast Forward")}};
    s.systemActions = {QStringLiteral("rewind"), playing ? QStringLiteral("pause") : QStringLiteral("play"),
                       QStringLiteral("fastForward"), QStringLiteral("seek")};
    s.processingState = MediaProcessingState::ready;
    s.playing = playing;
    s.positionMs = positionMs;
    s.speed = 1.0;
    return s;
}

}  // namespace

MediaControlsConfiguration AudioControls::configuration() {
    MediaControlsConfiguration c;
    c.notificationChannelId = QStringLiteral("com.tavirol.tavirol.channel.audio");
    c.notificationChannelName = QStringLiteral("Recordings playback");
    c.notificationIcon = QStringLiteral("drawable/ic_notification");
    c.resumeOnClick = true;
    c.showBadge = false;
    c.clickOpensApplication = true;
    c.ongoingNotification = true;
    c.stopForegroundOnPause = true;
    // Ten seconds is the step announced to the system; the notifier answers skipRequested with its
    // own settings_.skip.
    c.fastForwardIntervalMs = 10000;
    c.rewindIntervalMs = 10000;
    c.preloadArtwork = false;
    return c;
}

AudioControls::AudioControls() : controls_(mediaControlsPod.get()) {
    connect(controls_.get(), &MediaControls::playRequested, this, &AudioControls::playRequested);
    connect(controls_.get(), &MediaControls::pauseRequested, this, &AudioControls::pauseRequested);
    connect(controls_.get(), &MediaControls::playPauseRequested, this, &AudioControls::playPauseRequested);
    connect(controls_.get(), &MediaControls::stopRequested, this, &AudioControls::stopRequested);
    connect(controls_.get(), &MediaControls::seekRequested, this, &AudioControls::seekRequested);
    connect(controls_.get(), &MediaControls::skipRequested, this, &AudioControls::skipRequested);
}

AudioControls::~AudioControls() {
    if (!appAudioSessionCoordinatorPod.isBound()) return;
    // runControlsStep catches what the task throws; this outer try covers the lookup of the
    // coordinator and the call before a task exists, as an exception must not leave a destructor.
    try {
        runControlsStep(appAudioSessionCoordinatorPod().endContinuousPlayback(), QStringLiteral("Ending the continuous playback"));
    } catch (const std::exception& e) {
        audioControlsLog().info(QStringLiteral("Ending the continuous playback failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> AudioControls::init() {
    // The player works without the system's controls (no bus, another instance holding the
    // name): that is logged, not passed on.
    try {
        controls_->start(configuration());
    } catch (const std::exception& e) {
        audioControlsLog().info(QStringLiteral("The system media controls are not available: ") + QString::fromUtf8(e.what()));
    }
    auto coordinator = appAudioSessionCoordinatorPod.get();
    co_await coordinator->ensureInitialized();
}

QCoro::Task<void> AudioControls::play() {
    // Both services are fetched before the first wait and held as locals, so they live until the
    // end and nothing after a wait reads a member.
    auto coordinator = appAudioSessionCoordinatorPod.get();
    auto player = audioPlayerServicePod.get();
    co_await coordinator->beginContinuousPlayback();
    co_await player->playWithRecordingPlayer();
}

QCoro::Task<void> AudioControls::pause() {
    auto coordinator = appAudioSessionCoordinatorPod.get();
    auto player = audioPlayerServicePod.get();
    co_await coordinator->endContinuousPlayback();
    co_await player->pauseRecordingPlayer();
}

QCoro::Task<void> AudioControls::stop() {
    auto coordinator = appAudioSessionCoordinatorPod.get();
    auto player = audioPlayerServicePod.get();
    co_await coordinator->endContinuousPlayback();
    co_await player->stopRecordingPlayer();
    // Reached only when both steps above succeed, since an exception skips it.
    publishStopped();
}

QCoro::Task<void> AudioControls::seek(qint64 positionMs) {
    auto player = audioPlayerServicePod.get();
    co_await player->seekRecordingPlayer(positionMs);
}

void AudioControls::updatePosition(qint64 positionMs) {
    // Starting from the last state keeps its buttons, processing state and speed.
    MediaPlaybackState s = state_;
    s.positionMs = positionMs;
    publish(std::move(s));
}

void AudioControls::updateSpeed(double speed) {
    runControlsStep(audioPlayerServicePod().setPlaybackSpeedRecordingPlayer(speed), QStringLiteral("Setting the speed"));
    // Kept apart from state_, whose speed is 1.0 again with the next playing or paused state.
    speed_ = speed;
    MediaPlaybackState s = state_;
    s.speed = speed;
    publish(std::move(s));
}

void AudioControls::publishPlaying(qint64 positionMs) { publish(controlsPlaybackState(true, positionMs)); }
void AudioControls::publishPaused(qint64 positionMs) { publish(controlsPlaybackState(false, positionMs)); }

void AudioControls::publishLoading() {
    MediaPlaybackState s;
    s.processingState = MediaProcessingState::loading;
    publish(std::move(s));
}

void AudioControls::publishStopped() {
    MediaPlaybackState s;
    s.processingState = MediaProcessingState::completed;
    publish(std::move(s));
    publishItem(MediaItem{});
}

void AudioControls::publishItem(const MediaItem& item) { controls_->publishItem(item); }

void AudioControls::publish(MediaPlaybackState state) {
    // Kept before it is sent, so that playbackState() and the next position update build on the
    // state being published.
    state_ = std::move(state);
    controls_->publishState(state_);
}

}  // namespace tavirol
