#pragma once
// AudioRenderSpecsRepository: the render specs of recordings. A recording has at most one
// current render spec; a fingerprint names one stored render spec.
#include "shared/models/audio_render_spec.h"
#include "shared/repositories/base_repository.h"

#include <optional>

namespace tavirol {

class AudioRenderSpecsRepository : public BaseRepository<AudioRenderSpec> {
public:
    using BaseRepository::BaseRepository;

    // Stores the render spec as its recording's current one (inserted when new); every other render spec
    // of the recording stops being current. One write transaction; gives the render spec's id.
    QCoro::Task<std::int64_t> saveAsCurrent(AudioRenderSpec spec) const;
    QCoro::Task<std::optional<AudioRenderSpec>> getCurrentByRecordingId(std::int64_t recordingId) const;
    // The render spec of that fingerprint, compared without regard to case.
    QCoro::Task<std::optional<AudioRenderSpec>> getBySpecHash(QString specHash) const;
};

}  // namespace tavirol
