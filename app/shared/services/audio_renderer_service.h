#pragma once
// AudioRendererService: turns a listening recording into playable audio. This part decides
// what a rendering is made from; the rendering itself (the artifacts, the manifest and the
// playback session) builds on resolveCurrentSpec and createAndStoreCurrentSpec.
//
// - The content snapshot: the compact JSON of the recording's parts in link order (list
//   parts: "id", "wordKey", "originalText", "translationText", "exampleOfUseText"; story
//   parts: "id", "storyText", "backendStoryId"; missing values as null).
// - A list's render spec takes the listening settings (brought within 1 to 10 repetitions
//   and 0 to 3 seconds of pause, whatever the settings sync stored) and the course voices;
//   a story's has fixed values and the narration voice.
// - A load resolves the recording's current render spec: unchanged content keeps the
//   stored one even when the settings changed since; changed content gives an unsaved
//   render spec with the stored settings and the next content version, stored by the
//   rendering when it succeeds. A rebuild with the current settings gives the current or
//   an older stored render spec when its fingerprint is the same, else a new stored one.
//
// Nothing here catches: a recording without a course, a course without a usable voice and
// database failures reach the caller.
#include "base/di/pod.h"
#include "shared/models/audio_render_spec.h"
#include "shared/models/recording.h"
#include "shared/repositories/audio_render_artifacts_repository.h"
#include "shared/repositories/audio_render_specs_repository.h"
#include "shared/repositories/recordings_repository.h"

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavirol {

// The listening settings an older rendering's files were made with; each value given wins
// over the current settings.
struct LegacyListSettings {
    std::optional<bool> playTerm;
    std::optional<bool> playTranslation;
    std::optional<bool> playExample;
    std::optional<std::int64_t> repetitionCount;
    std::optional<double> pauseDuration;
};

class AudioRendererService {
public:
    // Over repositories of its own on the shared database.
    AudioRendererService();
    AudioRendererService(std::shared_ptr<AudioRenderSpecsRepository> renderSpecs,
                         std::shared_ptr<AudioRenderArtifactsRepository> artifacts,
                         std::shared_ptr<RecordingsRepository> recordings);
    virtual ~AudioRendererService() = default;

    static QString buildContentSnapshotJson(const RecordingWithParts& recording);

    // New, unsaved render specs (not current) of the recording, with their fingerprints.
    // A list's loads the listening settings first; `legacy` marks it derived from an
    // older rendering.
    QCoro::Task<AudioRenderSpec> buildListSpec(RecordingWithParts recording,
                                               std::optional<LegacyListSettings> legacy = std::nullopt) const;
    QCoro::Task<AudioRenderSpec> buildStorySpec(RecordingWithParts recording) const;

    // The render spec a load renders from: the stored current one, one taken over from an
    // older rendering, or one made for changed content (unsaved); a recording without any
    // gets one made and stored.
    QCoro::Task<AudioRenderSpec> resolveCurrentSpec(RecordingWithParts recording) const;
    // A render spec of the current settings and voices: the current one or an older stored
    // one with the same fingerprint, else the new one, stored (not current).
    QCoro::Task<AudioRenderSpec> createAndStoreCurrentSpec(RecordingWithParts recording) const;

    // The recording's linked course, synced; else the profile's current course when it has
    // the recording's pair, linked in memory (not saved). Throws RecordingCourseStateError
    // "Learning course is required for recording audio" otherwise.
    QCoro::Task<LearningCourse> courseForRecording(Recording& recording) const;

protected:
    // A render spec derived from an older rendering of the recording found on disk, or none.
    // None here: taking over older renderings belongs to the rendering.
    virtual QCoro::Task<std::optional<AudioRenderSpec>> legacySpecFor(RecordingWithParts recording) const;

    const std::shared_ptr<AudioRenderSpecsRepository>& renderSpecs() const { return renderSpecs_; }
    const std::shared_ptr<AudioRenderArtifactsRepository>& artifacts() const { return artifacts_; }
    const std::shared_ptr<RecordingsRepository>& recordings() const { return recordings_; }

private:
    std::shared_ptr<AudioRenderSpecsRepository> renderSpecs_;
    std::shared_ptr<AudioRenderArtifactsRepository> artifacts_;
    std::shared_ptr<RecordingsRepository> recordings_;
};

extern const Pod<AudioRendererService> audioRendererServiceProvider;

}  // namespace tavirol
