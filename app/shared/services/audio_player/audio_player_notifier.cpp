/*
 * Runs the playback of one recording at a time: loads its session, starts the player at a part,
 * follows the position and moves on to the next recording. State changes go through setState, as a
 * changed copy that replaces the old state whole. The player's signals come back through
 * onPlayerState and, once a part plays, followPosition, which updates the highlighted segment, the
 * system controls and the check for the end. Work nobody waits for goes through runDetached, and
 * coroutines hold a shared alive flag to see whether the notifier still exists.
 */
#include "shared/services/audio_player/audio_player_notifier.h"

#include "base/async/sleep.h"
#include "base/time/clock.h"
#include "platform/host_assets.h"
#include "platform/sound_player.h"
#include "services/file_system/file_system_service.h"
#include "shared/models/recordings_sort_by.h"
#include "shared/services/audio_renderer_service.h"
#include "shared/services/player_service/player_service.h"
#include "shared/services/recordings_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QColor>
#include <QImage>
#include <QUrl>
#include <algorithm>
#include <exception>

namespace tavirol {

namespace {

QString playerFailureText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Spaces around the number are allowed and the whole text must be a decimal number: " 42 " gives
// 42, while "12a" and an empty text give nothing.
std::optional<std::int64_t> parseRecordingId(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

QString toString(RecordingPlayerState state) {
    switch (state) {
        case RecordingPlayerState::playing: return QStringLiteral("RecordingPlayerState.playing");
        case RecordingPlayerState::paused: return QStringLiteral("RecordingPlayerState.paused");
        case RecordingPlayerState::stopped: break;
    }
    return QStringLiteral("RecordingPlayerState.stopped");
}

QString toString(ReplayMode mode) {
    return mode == ReplayMode::noRepeat ? QStringLiteral("ReplayMode.noRepeat") : QStringLiteral("ReplayMode.infiniteRepeat");
}

// ---- the session source ----

const Pod<PlaybackSessionSource> playbackSessionSourcePod([] { return std::make_shared<RendererPlaybackSessionSource>(); });

QCoro::Task<std::optional<AudioPlaybackSession>> RendererPlaybackSessionSource::loadCached(std::int64_t recordingId) {
    // The local pointer keeps the renderer alive while the coroutine is suspended.
    auto renderer = audioRendererServiceProvider.get();
    auto loading = renderer->loadCachedPlaybackSession(recordingId);
    co_return co_await std::move(loading);
}

QCoro::Task<std::optional<AudioPlaybackSession>> RendererPlaybackSessionSource::load(std::int64_t recordingId, bool rebuild) {
    auto renderer = audioRendererServiceProvider.get();
    if (rebuild) {
        auto rebuilding = renderer->rebuildPlaybackSession(recordingId);
        co_return co_await std::move(rebuilding);
    }
    auto loading = renderer->loadPlaybackSession(recordingId);
    co_return co_await std::move(loading);
}

QCoro::Task<std::vector<Recording>> RendererPlaybackSessionSource::sortedRecordingsOfCurrentPair() {
    auto recordings = recordingsServicePod.get();
    auto reading = recordings->getAllUserRecordingsByLanguagePair();
    std::vector<Recording> all = co_await std::move(reading);
    // The sort order and the time are read after the wait, so a choice made during the reading
    // still counts. This order decides which recording nextBody takes as the next one.
    co_return RecordingsSortBys::sortAudioRecordings(recordingsSortByProvider().value(), std::move(all), clockPod().now());
}

// ---- the notifier ----

const Pod<AudioPlayerNotifier> audioPlayerStateProvider([] { return std::make_shared<AudioPlayerNotifier>(); });

AudioPlayerNotifier::AudioPlayerNotifier(AudioPlayerSettings settings) : settings_(std::move(settings)) {
    // Without a wait function from the caller the real sleep is used; nextBody calls it for the
    // delay between two recordings.
    if (!settings_.wait) settings_.wait = [](std::chrono::milliseconds d) { return sleepAtLeast(d); };
    controls_ = std::make_unique<AudioControls>();
    // The system's commands go through the same rules as the screens' buttons.
    connect(controls_.get(), &AudioControls::playRequested, this, [this] {
        // playPauseButton toggles, so a play command that arrives while a recording plays would
        // pause it without this test.
        if (state_.recordingPlayerState != RecordingPlayerState::playing)
            runDetached(playPauseButton(), QStringLiteral("Play from the media controls"));
    });
    connect(controls_.get(), &AudioControls::pauseRequested, this,
            [this] { runDetached(pause(), QStringLiteral("Pause from the media controls")); });
    connect(controls_.get(), &AudioControls::playPauseRequested, this,
            [this] { runDetached(playPauseButton(), QStringLiteral("Play/pause from the media controls")); });
    connect(controls_.get(), &AudioControls::stopRequested, this, [this] { stop(); });
    connect(controls_.get(), &AudioControls::seekRequested, this, [this](qint64 positionMs) {
        // The inner max keeps the upper bound at 0 or more, as std::clamp needs its bounds in
        // order. With a total of 60000, a request for 75000 seeks to 60000.
        const qint64 target = std::clamp<qint64>(positionMs, 0, std::max<qint64>(0, state_.totalDurationMs));
        runDetached(seek(target), QStringLiteral("Seek from the media controls"));
    });
    connect(controls_.get(), &AudioControls::skipRequested, this, [this](qint64 offsetMs) {
        // Only the sign of the offset counts; the distance is settings_.skip, the same as for the
        // two methods called elsewhere.
        if (offsetMs >= 0)
            runDetached(fastForward(), QStringLiteral("Fast forward from the media controls"));
        else
            runDetached(fastBackward(), QStringLiteral("Rewind from the media controls"));
    });
    // Not waited for, as a constructor cannot suspend. Until it ends controlsReady_ stays false
    // and playPauseBody does nothing but log.
    runDetached(initializeControls(), QStringLiteral("Initializing the controls"));
    auto& player = audioPlayerServicePod().recordingPlayer();
    playerStateConnection_ = connect(&player, &SoundPlayer::stateChanged, this,
                                     [this](SoundPlayerState s) { onPlayerState(static_cast<int>(s)); });
}

// The alive flag goes down before anything is taken apart. Suspended coroutines share it through
// their own copy of the pointer, so those that test it after a wait can leave without touching a
// member.
AudioPlayerNotifier::~AudioPlayerNotifier() {
    *alive_ = false;
    disconnect(playerStateConnection_);
    disconnect(positionConnection_);
    controls_.reset();
}

void AudioPlayerNotifier::runDetached(QCoro::Task<void> task, QString what) {
    // The task, the text and the logger are parameters and so belong to the coroutine's frame: a
    // failure can still be logged after the notifier is gone. Reading log_ in the catch would need
    // the notifier alive.
    [](QCoro::Task<void> t, QString w, DevLogger log) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception& e) {
            log.info(w + QStringLiteral(" failed: ") + playerFailureText(e));
        }
    }(std::move(task), std::move(what), log_);
}

void AudioPlayerNotifier::setState(AudioPlayerState state) {
    // An equal state is dropped without a signal, so callers may set values that are already there
    // without waking the listeners.
    if (state == state_) return;
    state_ = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> AudioPlayerNotifier::initializeControls() {
    auto alive = alive_;
    try {
        auto starting = controls_->init();
        co_await std::move(starting);
        // Set only when init ends without an exception; after a failure the play/pause button
        // stays without effect.
        if (*alive) controlsReady_ = true;
    } catch (const std::exception& e) {
        if (*alive) log_.info(QStringLiteral("Error initializing AudioControls: ") + playerFailureText(e) + QStringLiteral("\n"));
    }
}

// Turns the player's own state into the one shown. A repeated report is dropped. Completed counts
// as paused, so the next press of the button takes the paused branch of playPauseBody, which goes
// back to the start. Other states are remembered but leave the shown state as it is; stop() sets
// stopped itself.
void AudioPlayerNotifier::onPlayerState(int raw) {
    if (lastPlayerState_ == raw) return;
    lastPlayerState_ = raw;
    const auto s = static_cast<SoundPlayerState>(raw);
    if (s == SoundPlayerState::playing) {
        AudioPlayerState next = state_;
        next.recordingPlayerState = RecordingPlayerState::playing;
        setState(std::move(next));
        controls_->publishPlaying(state_.currentPositionMs);
    } else if (s == SoundPlayerState::paused || s == SoundPlayerState::completed) {
        AudioPlayerState next = state_;
        next.recordingPlayerState = RecordingPlayerState::paused;
        setState(std::move(next));
        controls_->publishPaused(state_.currentPositionMs);
    }
}

std::optional<AudioPlaybackSegment> AudioPlayerNotifier::segmentForPosition(
    const std::optional<AudioPlaybackManifest>& manifest, qint64 positionMs) {
    if (!manifest || manifest->segments.empty()) return std::nullopt;
    // The end is exclusive, so neighbours do not both match: with segments 0 to 1200 and 1200 to
    // 2000, position 1200 belongs to the second. A position that no segment covers, such as 2000,
    // gets the last one.
    for (const auto& s : manifest->segments)
        if (s.startMs <= positionMs && positionMs < s.endMs) return s;
    return manifest->segments.back();
}

void AudioPlayerNotifier::highlight(qint64 positionMs) {
    const auto segment = segmentForPosition(state_.playbackManifest, positionMs);
    // Without a manifest or segments the earlier highlight stays.
    if (!segment) return;
    AudioPlayerState next = state_;
    next.currentAudioId = segment->recordingItemId;
    next.currentSegmentType = segment->segmentType;
    next.currentTextSegment = segment->text;
    setState(std::move(next));
}

void AudioPlayerNotifier::followPosition(qint64 positionMs) {
    // The player may report a position twice; the second report would only repeat the work.
    // playFromPart clears lastPosition_, so the first report of a new play gets through.
    if (lastPosition_ == positionMs) return;
    lastPosition_ = positionMs;
    // Position and segment go into one copy, so listeners get one signal and do not see a new
    // position with an old text.
    AudioPlayerState next = state_;
    next.currentPositionMs = positionMs;
    if (const auto segment = segmentForPosition(state_.playbackManifest, positionMs)) {
        next.currentAudioId = segment->recordingItemId;
        next.currentSegmentType = segment->segmentType;
        next.currentTextSegment = segment->text;
    }
    setState(std::move(next));
    controls_->updatePosition(positionMs);
    // Last, because it may start a pause or the next recording, which both work on the state just
    // set.
    handlePlaybackCompletion(positionMs);
}

void AudioPlayerNotifier::handlePlaybackCompletion(qint64 positionMs) {
    // The end is taken a little early, as the last reported position may fall short of the total.
    // With a total of 60000 and a margin of 300, say, positions from 59700 on count as the end.
    if (positionMs < state_.totalDurationMs - settings_.endMargin.count()) return;
    if (state_.recordingPlayerState == RecordingPlayerState::playing)
        runDetached(pause(), QStringLiteral("Pausing at the end"));
    // Infinite repeat moves on to the next recording of the list; it does not play the same one
    // again. Positions keep arriving inside the margin, and loadingNext_ stops them from starting
    // the move a second time.
    if (state_.replayMode == ReplayMode::infiniteRepeat && !loadingNext_) runDetached(loadNextRecording(), QStringLiteral("The next recording"));
}

// ---- loading ----

QCoro::Task<void> AudioPlayerNotifier::loadRecording(QString recordingId, bool rebuildWithCurrentSettings) {
    auto alive = alive_;
    const auto id = parseRecordingId(recordingId);
    // A playing recording is paused before its session is replaced, so the old audio does not run
    // on under the new one.
    if (state_.recordingPlayerState == RecordingPlayerState::playing) {
        auto pausing = pause();
        co_await std::move(pausing);
        if (!*alive) co_return;
    }
    auto source = playbackSessionSourcePod.get();
    // A cached session is applied at once, without the loading state in between. A failure to read
    // it is only logged, and the full load below follows. A rebuild skips this step, since the
    // cache would give back the earlier rendering.
    if (!rebuildWithCurrentSettings && id) {
        std::optional<AudioPlaybackSession> cached;
        try {
            auto reading = source->loadCached(*id);
            cached = co_await std::move(reading);
        } catch (const std::exception& e) {
            if (*alive) log_.info(QStringLiteral("Reading the cached session failed: ") + playerFailureText(e));
        }
        if (!*alive) co_return;
        if (cached) {
            applySession(*cached);
            co_return;
        }
    }
    AudioPlayerState loading = state_;
    // Set before the load, because failLoad carries state_.recordingId into the failed state. A
    // text that is no number leaves the earlier id, skips the load and ends in failLoad.
    if (id) loading.recordingId = *id;
    loading.isLoading = true;
    loading.isLoaded = false;
    loading.currentPositionMs = 0;
    setState(std::move(loading));
    controls_->publishLoading();

    std::optional<AudioPlaybackSession> session;
    if (id) {
        try {
            auto rendering = source->load(*id, rebuildWithCurrentSettings);
            session = co_await std::move(rendering);
        } catch (const std::exception& e) {
            // Anything the renderer throws counts as no session: the player must not stay
            // loading for ever.
            if (*alive) log_.info(QStringLiteral("Loading the playback session failed: ") + playerFailureText(e));
        }
    }
    if (!*alive) co_return;
    if (session) {
        applySession(*session);
        co_return;
    }
    auto failing = failLoad();
    co_await std::move(failing);
}

// Ends a load that gave no session. The new state is built from nothing but the id, the replay
// mode and the error, so it holds no recording; loadAndPlay, rebuildAndPlay and nextBody test for
// that and do not start playing.
QCoro::Task<void> AudioPlayerNotifier::failLoad() {
    auto alive = alive_;
    // Cut before the wait, so that late positions of the earlier file do not change the state
    // during the stop.
    disconnect(positionConnection_);
    try {
        auto stopping = controls_->stop();
        co_await std::move(stopping);
    } catch (const std::exception& e) {
        if (*alive) log_.info(QStringLiteral("Stopping after a failed load failed: ") + playerFailureText(e));
    }
    if (!*alive) co_return;
    // Published here as well, because controls_->stop() does not get to its own publishing when
    // one of its steps throws.
    controls_->publishStopped();
    AudioPlayerState failed;
    failed.recordingId = state_.recordingId;
    failed.replayMode = state_.replayMode;
    failed.loadingError = kLoadingError;
    setState(std::move(failed));
}

void AudioPlayerNotifier::applySession(const AudioPlaybackSession& session) {
    const auto& manifest = session.playbackManifest;
    const bool story = session.recording.recording.recordingType == RecordingType::story;
    // Starts from the current state, so the replay mode and the player state outlive a change of
    // recording.
    AudioPlayerState next = state_;
    next.recording = session.recording.recording;
    next.audioListParts = session.recording.audioListParts;
    next.audioStoryParts = session.recording.audioStoryParts;
    next.renderSpec = session.renderSpec;
    next.renderArtifact = session.renderArtifact;
    next.playbackManifest = manifest;
    next.combinedAudioFile = session.combinedAudioFile;
    next.totalDurationMs = manifest.totalDurationMs;
    next.recordingId = session.recording.recording.id;
    if (!manifest.segments.empty()) {
        const auto& first = manifest.segments.front();
        // Before playing, a list marks its first item and a story shows its first text;
        // playFromPart sets the id, the type and the text together.
        if (!story) next.currentAudioId = first.recordingItemId;
        if (story) next.currentTextSegment = first.text;
        next.currentSegmentType = first.segmentType;
    }
    next.currentPositionMs = 0;
    next.loadingError.reset();
    setState(std::move(next));

    MediaItem item;
    item.id = QString::number(session.recording.recording.id);
    item.title = session.recording.recording.name;
    item.album = QStringLiteral("TAVIROL");
    item.artist = QStringLiteral("TAVIROL");
    item.durationMs = manifest.totalDurationMs;
    item.artUri = ensureArtwork();
    item.playable = true;
    controls_->publishItem(item);
    // Replaces the published loading state, which has no buttons, by one that offers play at
    // position 0.
    controls_->publishPaused(0);

    // A second change of state: isLoaded turns true only after the recording's details and the
    // media item are in place, so a listener that waits for it finds them ready.
    AudioPlayerState loaded = state_;
    loaded.isLoading = false;
    loaded.isLoaded = true;
    setState(std::move(loaded));
}

// Gives the address of a picture file for the media item. Any failure gives an empty text, so a
// missing picture does not make the load fail.
QString AudioPlayerNotifier::ensureArtwork() {
    try {
        const QString folder = fileSystemServicePod().appTemporaryDirectory();
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("playback_image.png"));
        // A file from an earlier run is used again, so a changed icon shows only once the old copy
        // is gone.
        if (!QFileInfo::exists(path)) {
            const QString icon = hostAssetsPod().path(QStringLiteral("icons/app_launcher_icon_ios.png"));
            // Without the icon among the assets (a partial asset folder), a plain square
            // in the brand colour stands in.
            if (!QFile::copy(icon, path)) {
                QImage square(256, 256, QImage::Format_RGB32);
                square.fill(QColor(0x2f, 0x6b, 0xff));
                if (!square.save(path, "PNG")) return {};
            }
            // QFile::copy carries over the permissions of its source, which may be read-only.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        return QUrl::fromLocalFile(path).toString();
    } catch (const std::exception&) {
        return {};
    }
}

// True when the wanted recording is the loaded one and the state holds what playFromPart needs, a
// combined file and at least one segment. The order matters: the id and the manifest are tested
// before they are read.
bool AudioPlayerNotifier::canReplay(std::optional<std::int64_t> id) const {
    return id && *id == state_.recordingId && state_.recording && state_.isLoaded && !state_.isLoading &&
           state_.combinedAudioFile && state_.playbackManifest && !state_.playbackManifest->segments.empty();
}

// The part that playback begins with: the first segment's for a story, the first list part for a
// list. A story without segments gives the recording's own id, and playFromPart then stops at its
// own test. An empty list gives nothing.
std::optional<std::int64_t> AudioPlayerNotifier::firstPlayablePartId() const {
    if (!state_.recording) return std::nullopt;
    if (state_.isStory()) {
        if (state_.playbackManifest && !state_.playbackManifest->segments.empty())
            return state_.playbackManifest->segments.front().recordingItemId;
        return state_.recording->id;
    }
    if (state_.audioListParts.empty()) return std::nullopt;
    return state_.audioListParts.front().id;
}

QCoro::Task<void> AudioPlayerNotifier::loadAndPlay(QString recordingId) {
    auto alive = alive_;
    // A recording already in the state starts again without a new load; this is also the way back
    // after stop(), which keeps the session.
    if (!canReplay(parseRecordingId(recordingId))) {
        auto loading = loadRecording(recordingId);
        co_await std::move(loading);
        if (!*alive || !state_.recording) co_return;
    }
    const auto part = firstPlayablePartId();
    if (!part) co_return;
    auto starting = startPlay(part);
    co_await std::move(starting);
}

QCoro::Task<void> AudioPlayerNotifier::rebuildAndPlay(QString recordingId) {
    auto alive = alive_;
    // Loads without asking canReplay, as the session in the state was made with the earlier
    // settings.
    auto loading = loadRecording(recordingId, true);
    co_await std::move(loading);
    if (!*alive || !state_.recording) co_return;
    const auto part = firstPlayablePartId();
    if (!part) co_return;
    auto starting = startPlay(part);
    co_await std::move(starting);
}

// The kind of the loaded recording decides the way, so this has to run after the load has set the
// state.
QCoro::Task<void> AudioPlayerNotifier::startPlay(std::optional<std::int64_t> partId) {
    if (state_.isStory()) {
        auto playing = playStory(partId);
        co_await std::move(playing);
    } else {
        auto playing = playAudioListItems(partId);
        co_await std::move(playing);
    }
}

QCoro::Task<void> AudioPlayerNotifier::loadNextRecording() {
    if (loadingNext_) co_return;
    // Stays up through the reading, the delay, the load and the start, until the last line lowers
    // it. The steps are in nextBody so that its early returns and its failures all come back here.
    loadingNext_ = true;
    auto alive = alive_;
    try {
        auto moving = nextBody();
        co_await std::move(moving);
    } catch (const std::exception& e) {
        if (*alive) log_.info(QStringLiteral("Error loading next recording: ") + playerFailureText(e));
    }
    if (*alive) loadingNext_ = false;
}

QCoro::Task<void> AudioPlayerNotifier::nextBody() {
    auto alive = alive_;
    auto source = playbackSessionSourcePod.get();
    auto reading = source->sortedRecordingsOfCurrentPair();
    const std::vector<Recording> all = co_await std::move(reading);
    if (!*alive) co_return;
    if (all.empty()) {
        log_.info(QStringLiteral("No recordings found for the current language pair"));
        co_return;
    }
    const auto it = std::find_if(all.begin(), all.end(), [&](const Recording& r) { return r.id == state_.recordingId; });
    // With the ids 7, 3, 9 and 3 playing, the index is 2 and 9 comes next. With 9 playing it is 3,
    // past the end, and playback stops there without going round. An id that is not in the list
    // starts at the first recording.
    const std::size_t nextIndex = it == all.end() ? 0 : std::size_t(it - all.begin()) + 1;
    if (nextIndex >= all.size()) co_return;
    const Recording next = all[nextIndex];
    // The next recording is shown as loading during the delay, before its session is read.
    AudioPlayerState waiting = state_;
    waiting.isLoading = true;
    waiting.currentPositionMs = 0;
    waiting.recordingId = next.id;
    waiting.recording = next;
    setState(std::move(waiting));

    auto pause = settings_.wait(settings_.nextRecordingDelay);
    co_await std::move(pause);
    if (!*alive) co_return;
    auto loading = loadRecording(QString::number(next.id));
    co_await std::move(loading);
    if (!*alive || !state_.recording) co_return;
    // No part is a valid argument: playFromPart then takes the first list part or, failing that,
    // the first segment.
    auto starting = startPlay(firstPlayablePartId());
    co_await std::move(starting);
}

// ---- playing ----

QCoro::Task<void> AudioPlayerNotifier::playStory(std::optional<std::int64_t> partId) {
    auto playing = playFromPart(partId, true);
    co_await std::move(playing);
}

QCoro::Task<void> AudioPlayerNotifier::playAudioListItems(std::optional<std::int64_t> partId) {
    auto playing = playFromPart(partId, false);
    co_await std::move(playing);
}

// Loads the combined file at the start of the part's first segment and plays from there. A list
// item that is repeated has several segments with one id, and the earliest in playing order is
// taken; an unknown or absent id starts at the first segment. Failures are logged and do not reach
// the caller.
QCoro::Task<void> AudioPlayerNotifier::playFromPart(std::optional<std::int64_t> partId, bool story) {
    auto alive = alive_;
    if (!state_.combinedAudioFile || !state_.playbackManifest || state_.playbackManifest->segments.empty()) {
        log_.info(QStringLiteral("Combined file or manifest not found"));
        co_return;
    }
    if (!story && !partId && !state_.audioListParts.empty()) partId = state_.audioListParts.front().id;
    const auto& segments = state_.playbackManifest->segments;
    auto found = std::find_if(segments.begin(), segments.end(),
                              [&](const AudioPlaybackSegment& s) { return partId && s.recordingItemId == *partId; });
    // A copy, because `segments` refers into state_, which setState replaces below; neither the
    // reference nor `found` may be used after that.
    const AudioPlaybackSegment segment = found == segments.end() ? segments.front() : *found;
    const qint64 start = segment.startMs;
    try {
        // A story shows its place before the file is loaded; a list item is marked further down,
        // once the file is ready.
        if (story) {
            AudioPlayerState next = state_;
            next.currentPositionMs = start;
            next.currentTextSegment = segment.text;
            next.currentAudioId = segment.recordingItemId;
            next.currentSegmentType = segment.segmentType;
            setState(std::move(next));
        }
        // The old connection goes before the new file is set, so positions reported while loading
        // are not matched against the segments.
        disconnect(positionConnection_);
        auto player = audioPlayerServicePod.get();
        const QString file = *state_.combinedAudioFile;
        auto loading = player->setAudioFileFilePath(file, start);
        co_await std::move(loading);
        if (!*alive) co_return;
        // Not waited for, so the state below turns to playing ahead of the player's signal. When
        // that signal comes, onPlayerState sets the same value.
        runDetached(controls_->play(), QStringLiteral("Playing the recording"));
        AudioPlayerState playing = state_;
        playing.recordingPlayerState = RecordingPlayerState::playing;
        if (!story) {
            playing.currentAudioId = segment.recordingItemId;
            playing.currentSegmentType = segment.segmentType;
            playing.currentTextSegment = segment.text;
        }
        setState(std::move(playing));
        controls_->publishPlaying(state_.currentPositionMs);
        // Forgotten so that the first position of this play counts even if it equals the last one
        // before. The connection comes after the state is set, so followPosition starts from the
        // new segment.
        lastPosition_.reset();
        positionConnection_ = connect(&player->recordingPlayer(), &SoundPlayer::positionChanged, this,
                                      [this](qint64 p) { followPosition(p); });
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        if (story)
            log_.info(QStringLiteral("Error playing story from ") + QString::number(state_.recordingId) +
                      QStringLiteral(": ") + playerFailureText(e));
        else
            log_.info(QStringLiteral("Error playing audio from ") + (partId ? QString::number(*partId) : QStringLiteral("null")) +
                      QStringLiteral(": ") + playerFailureText(e));
    }
}

QCoro::Task<void> AudioPlayerNotifier::playPauseButton() {
    // A press that comes while an earlier one is still at work is ignored; two at once could both
    // act on the same state and undo each other.
    if (playPauseBusy_) co_return;
    playPauseBusy_ = true;
    auto alive = alive_;
    std::exception_ptr failure;
    try {
        auto body = playPauseBody();
        co_await std::move(body);
    } catch (...) {
        // Held until the flag is lowered, so that a failed press does not block the button; the
        // caller still gets the exception.
        failure = std::current_exception();
    }
    if (*alive) playPauseBusy_ = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AudioPlayerNotifier::playPauseBody() {
    if (!controlsReady_) {
        log_.info(QStringLiteral("Controls not initialized yet."));
        co_return;
    }
    switch (state_.recordingPlayerState) {
        case RecordingPlayerState::playing: {
            auto pausing = pause();
            co_await std::move(pausing);
            break;
        }
        case RecordingPlayerState::paused: {
            // At the end there is nothing left to play, so playback goes back to 0 first. The
            // margin is the one handlePlaybackCompletion uses, so a recording paused by it does
            // start again.
            if (state_.currentPositionMs >= state_.totalDurationMs - settings_.endMargin.count()) {
                auto rewinding = seek(0);
                co_await std::move(rewinding);
            }
            auto playing = controls_->play();
            co_await std::move(playing);
            break;
        }
        case RecordingPlayerState::stopped: {
            auto loading = loadAndPlay(QString::number(state_.recordingId));
            co_await std::move(loading);
            break;
        }
    }
}

QCoro::Task<void> AudioPlayerNotifier::play() {
    auto playing = controls_->play();
    co_await std::move(playing);
}

QCoro::Task<void> AudioPlayerNotifier::pause() {
    // Does nothing unless a recording plays. The shown state is not changed here; it turns to
    // paused when the player reports it to onPlayerState.
    if (state_.recordingPlayerState != RecordingPlayerState::playing) co_return;
    auto pausing = controls_->pause();
    co_await std::move(pausing);
}

// Shows the stopped state at once, without waiting for the player. The recording and its session
// stay in the state, so the next press of the button can play without a load.
void AudioPlayerNotifier::stop() {
    runDetached(controls_->stop(), QStringLiteral("Stopping"));
    controls_->publishStopped();
    AudioPlayerState next = state_;
    next.recordingPlayerState = RecordingPlayerState::stopped;
    setState(std::move(next));
}

QCoro::Task<void> AudioPlayerNotifier::seek(qint64 positionMs) {
    auto alive = alive_;
    auto seeking = controls_->seek(positionMs);
    co_await std::move(seeking);
    // The position is shown only after the player has moved; if the seek throws, the state keeps
    // the old one.
    if (!*alive) co_return;
    AudioPlayerState next = state_;
    next.currentPositionMs = positionMs;
    setState(std::move(next));
    highlight(positionMs);
}

// Moves the shown position, the published one and the highlight, but not the player; its callers
// seek the player themselves.
void AudioPlayerNotifier::updateCurrentPosition(qint64 positionMs) {
    controls_->updatePosition(positionMs);
    AudioPlayerState next = state_;
    next.currentPositionMs = positionMs;
    setState(std::move(next));
    highlight(positionMs);
}

QCoro::Task<void> AudioPlayerNotifier::fastForward() {
    // Bounded by the total: with a skip of 10000, say, 55000 of 60000 goes to 60000. Unlike seek,
    // the target is shown before the player moves, so a second press during the wait counts from
    // the new position.
    const qint64 target = std::min<qint64>(state_.currentPositionMs + settings_.skip.count(), state_.totalDurationMs);
    updateCurrentPosition(target);
    auto seeking = controls_->seek(target);
    co_await std::move(seeking);
}

QCoro::Task<void> AudioPlayerNotifier::fastBackward() {
    // Bounded by the start: 4000 less a skip of 10000 gives 0.
    const qint64 target = std::max<qint64>(state_.currentPositionMs - settings_.skip.count(), 0);
    updateCurrentPosition(target);
    auto seeking = controls_->seek(target);
    co_await std::move(seeking);
}

void AudioPlayerNotifier::updatePlaybackSpeed(double speed) { controls_->updateSpeed(speed); }

void AudioPlayerNotifier::updateReplayMode(ReplayMode mode) {
    AudioPlayerState next = state_;
    next.replayMode = mode;
    setState(std::move(next));
}

// Clears the shown state only; the player and the system controls are not told.
void AudioPlayerNotifier::resetState() { setState(AudioPlayerState{}); }

// ---- the panel's choices ----

const Pod<PlaybackSpeedNotifier> playbackSpeedProvider([] { return std::make_shared<PlaybackSpeedNotifier>(); });
const Pod<ReplayModeNotifier> replayModeProvider([] { return std::make_shared<ReplayModeNotifier>(); });

const std::vector<double>& PlaybackSpeedNotifier::speeds() {
    // The order is that of the presses: up from 1.0 to 2.0, then the one slower speed, then 1.0
    // again.
    static const std::vector<double> cycle{1.0, 1.25, 1.5, 1.75, 2.0, 0.75};
    return cycle;
}

double PlaybackSpeedNotifier::cycleSpeed() {
    const auto& cycle = speeds();
    const auto it = std::find(cycle.begin(), cycle.end(), speed_);
    // From 1.25 it goes to 1.5 and from 0.75, the last, back to 1.0. A speed that setSpeed took
    // from outside the cycle, such as 1.1, also goes to 1.0. Only the choice is kept here; nothing
    // is sent to the player.
    setSpeed(it == cycle.end() || std::next(it) == cycle.end() ? cycle.front() : *std::next(it));
    return speed_;
}

void PlaybackSpeedNotifier::setSpeed(double speed) {
    if (speed == speed_) return;
    speed_ = speed;
    emit changed();
}

ReplayMode ReplayModeNotifier::cycleReplay() {
    mode_ = mode_ == ReplayMode::infiniteRepeat ? ReplayMode::noRepeat : ReplayMode::infiniteRepeat;
    emit changed();
    return mode_;
}

// ---- the recordings list's feed ----

RecordingsScreenFeed::RecordingsScreenFeed(QObject* parent) : QObject(parent) {
    // Started by the constructor and not waited for. The QPointer turns null when the feed is
    // destroyed, so the coroutine, which may outlive the feed, can tell.
    [](QPointer<RecordingsScreenFeed> self) -> QCoro::Task<void> {
        try {
            auto recordings = recordingsServicePod.get();
            auto listening = recordings->listenRecording(self, [self](std::vector<Recording> list) {
                // A list that arrives after the feed is gone is dropped.
                if (!self) return;
                self->recordings_ = std::move(list);
                emit self->changed();
            });
            co_await std::move(listening);
        } catch (const std::exception& e) {
            DevLogger(QStringLiteral("AudioPlayerNotifier")).info(QStringLiteral("Listening to the recordings failed: ") + playerFailureText(e));
        }
    }(QPointer<RecordingsScreenFeed>(this));
}

std::unique_ptr<RecordingsScreenFeed> recordingsScreenPod() { return std::make_unique<RecordingsScreenFeed>(); }

}  // namespace tavirol
