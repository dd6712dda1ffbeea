#pragma once
// AudioRenderArtifactsRepository: what was rendered for each fingerprint. A recording has
// at most one active artifact; a fingerprint names one stored artifact.
#include "shared/models/audio_render_artifact.h"
#include "shared/repositories/base_repository.h"

#include <optional>

namespace tavirol {

class AudioRenderArtifactsRepository : public BaseRepository<AudioRenderArtifact> {
public:
    using BaseRepository::BaseRepository;

    // Puts the artifact in one write transaction; gives its id.
    QCoro::Task<std::int64_t> saveArtifact(AudioRenderArtifact artifact) const;
    // The artifact of that fingerprint, compared without regard to case.
    QCoro::Task<std::optional<AudioRenderArtifact>> getBySpecHash(QString specHash) const;
    QCoro::Task<std::optional<AudioRenderArtifact>> getActiveByRecordingId(std::int64_t recordingId) const;
    QCoro::Task<std::vector<AudioRenderArtifact>> getByRecordingId(std::int64_t recordingId) const;
    // Makes the artifact its recording's active one and every other artifact of the
    // recording inactive, in one write transaction; nothing when it is not stored.
    QCoro::Task<void> activateArtifact(std::int64_t artifactId) const;
};

}  // namespace tavirol
