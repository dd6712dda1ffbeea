#pragma once
// What the listening player shows: the loaded recording, its parts and rendered audio, where
// playback is and what is being spoken. AudioPlayerState is a value; the notifier
// (AudioPlayerNotifier) replaces it whole and announces each change.
#include "shared/models/audio_render_artifact.h"
#include "shared/models/audio_render_spec.h"
#include "shared/models/recording.h"
#include "shared/services/audio_playback_manifest.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// The play button's state: stopped until a recording plays from a part.
enum class RecordingPlayerState { stopped, playing, paused };

// At a recording's end: infiniteRepeat goes on to the next recording, noRepeat stays.
enum class ReplayMode { infiniteRepeat, noRepeat };

// "RecordingPlayerState.playing", "ReplayMode.noRepeat".
QString toString(RecordingPlayerState state);
QString toString(ReplayMode mode);

struct AudioPlayerState {
    RecordingPlayerState recordingPlayerState = RecordingPlayerState::stopped;
    std::int64_t recordingId = -1;  // the loaded or requested recording; -1 is none
    std::optional<Recording> recording;
    std::vector<AudioListPart> audioListParts;    // a list's items, in stored order
    std::vector<AudioStoryPart> audioStoryParts;  // a story's paragraphs
    std::optional<QString> combinedAudioFile;
    std::optional<AudioRenderSpec> renderSpec;
    std::optional<AudioRenderArtifact> renderArtifact;
    std::optional<AudioPlaybackManifest> playbackManifest;
    bool isLoading = false;
    bool isLoaded = false;
    std::optional<std::int64_t> currentAudioId;     // the part of the current segment
    std::optional<QString> currentSegmentType;      // "originalAudio", ..., "paragraph"
    std::int64_t totalDurationMs = 0;
    ReplayMode replayMode = ReplayMode::infiniteRepeat;
    std::int64_t currentPositionMs = 0;
    std::optional<QString> currentTextSegment;
    std::optional<QString> loadingError;  // "Failed to load audio playback session"

    bool isStory() const { return recording && recording->recordingType == RecordingType::story; }
    bool operator==(const AudioPlayerState&) const = default;
};

}  // namespace tavirol
