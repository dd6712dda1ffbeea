#pragma once
// What a load hands to the recording player: the recording with its parts, the render
// render spec and artifact it plays, the artifact's manifest and its combined audio file.
#include "shared/models/audio_render_artifact.h"
#include "shared/models/audio_render_spec.h"
#include "shared/models/recording.h"
#include "shared/services/audio_playback_manifest.h"

#include <QString>
#include <optional>

namespace tavirol {

struct AudioPlaybackSession {
    RecordingWithParts recording;
    AudioRenderSpec renderSpec;
    AudioRenderArtifact renderArtifact;
    AudioPlaybackManifest playbackManifest;
    std::optional<QString> combinedAudioFile;  // the artifact's combined path, when it has one
};

}  // namespace tavirol
