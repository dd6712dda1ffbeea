#pragma once
// AudioRendererService: turns a listening recording into playable audio, the one place the
// recording player asks for a playback session.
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
// Nothing in the render specs catches: a recording without a course, a course without a
// usable voice and database failures reach the caller.
//
// Rendering (loadPlaybackSession): an artifact is the folder "audio_recordings/<recording
// id>/<fingerprint>" with "manifest.json", the combined MP3 and, for a list, the clip files,
// plus its AudioRenderArtifact record. A render spec whose artifact verifies (manifest consistent,
// every file it names present) is never rendered again; otherwise it is rendered into
// "<fingerprint>.tmp", which is then renamed to the final folder. A failed rendering marks
// its artifact "failed", deletes its ".tmp" and leaves the previous artifact and render spec in
// use. After an activation the folders of the recording's other artifacts are deleted
// (their records stay, "stale"). One rendering runs per recording: a second load of the
// same recording waits for the first and then finds its artifact.
//
// A list asks the backend once for every clip (the pauses spoken into them), writes each
// clip, measures it once and joins the clips' audio frames without re-encoding. A story is
// narrated by the backend as one audio with timed paragraphs; a story without a backend
// story id is spoken paragraph by paragraph. Recordings of the older layout (a combined
// MP3 and a meta file under the temporary folder) are adopted as they are.
//
// Folder names come from stored data: a fingerprint must look like a stable hash (16 or 17
// characters of "0*-?[0-9a-f]+"), and every recursive delete checks that the folder is one
// level under "audio_recordings/<recording id>". Copies never follow links.
#include "base/di/pod.h"
#include "shared/models/audio_render_spec.h"
#include "shared/models/recording.h"
#include "shared/services/audio_list_assembly.h"
#include "shared/services/audio_playback_session.h"
#include "shared/repositories/audio_render_artifacts_repository.h"
#include "shared/repositories/audio_render_specs_repository.h"
#include "shared/repositories/recordings_repository.h"

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <map>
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

// What a renderer made: the manifest and the combined file it wrote.
struct AudioRenderResult {
    AudioPlaybackManifest manifest;
    QString combinedAudioPath;
};

// One transcription segment of a story's narration; a missing start reads 0, a missing end
// reads the start.
struct StoryTranscriptionTiming {
    std::int64_t index = 0;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
};

// A load that is running for one recording; a second load of the recording waits for it.
class AudioRenderFlight : public QObject {
    Q_OBJECT
signals:
    void landed();
};

class AudioRendererService {
public:
    // Over repositories of its own on the shared database.
    AudioRendererService();
    AudioRendererService(std::shared_ptr<AudioRenderSpecsRepository> renderSpecs,
                         std::shared_ptr<AudioRenderArtifactsRepository> artifacts,
                         std::shared_ptr<RecordingsRepository> recordings);
    virtual ~AudioRendererService() = default;

    // ---- playback sessions ----
    // The session of the recording (of the signed-in user and the current pair), rendered
    // when needed; none when the recording is not found or its rendering failed with no
    // earlier artifact of the same render spec to fall back on. Failures before rendering (no
    // course, no voice, reading the recording) reach the caller.
    QCoro::Task<std::optional<AudioPlaybackSession>> loadPlaybackSession(std::int64_t recordingId,
                                                                         bool rebuildWithCurrentSettings = false);
    // loadPlaybackSession with the current listening settings and voices.
    QCoro::Task<std::optional<AudioPlaybackSession>> rebuildPlaybackSession(std::int64_t recordingId);
    // The session from what is on disk: the current render spec of unchanged content and its
    // active, verified artifact; none otherwise. Never renders, never asks the backend.
    QCoro::Task<std::optional<AudioPlaybackSession>> loadCachedPlaybackSession(std::int64_t recordingId);

    // ---- the steps (reached by tests) ----
    QCoro::Task<std::optional<RecordingWithParts>> loadRecording(std::int64_t recordingId) const;
    // The artifact of the render spec's fingerprint when it verifies, else a fresh rendering (none when it
    // fails). An artifact found but not verified is marked "missing".
    QCoro::Task<std::optional<AudioRenderArtifact>> ensureArtifact(RecordingWithParts recording, AudioRenderSpec renderSpec);
    // Whether the artifact's manifest is there and consistent and every file it names is
    // there; no audio is decoded. Never throws.
    bool verifyArtifact(const AudioRenderArtifact& artifact) const;
    QCoro::Task<std::optional<AudioRenderArtifact>> renderArtifact(RecordingWithParts recording, AudioRenderSpec renderSpec);
    // The recording's empty ".tmp" folder of the fingerprint.
    QString prepareTempDirectory(std::int64_t recordingId, const QString& specHash) const;
    // Replaces the final folder by the ".tmp" folder; gives the final folder.
    QString finalizeArtifactDirectory(std::int64_t recordingId, const QString& specHash, const QString& tempDirectory) const;
    QCoro::Task<AudioRenderResult> renderList(RecordingWithParts recording, AudioRenderSpec renderSpec, QString tempDirectory) const;
    QCoro::Task<AudioRenderResult> renderStory(RecordingWithParts recording, AudioRenderSpec renderSpec, QString tempDirectory) const;
    QCoro::Task<AudioRenderResult> renderLegacyStory(RecordingWithParts recording, AudioRenderSpec renderSpec,
                                                     QString tempDirectory, QString combinedPath, LearningCourse course) const;
    AudioPlaybackSession buildPlaybackSession(const AudioRenderArtifact& artifact, const RecordingWithParts& recording,
                                              const AudioRenderSpec& renderSpec) const;

    // The paragraphs' places: split evenly when the transcription has fewer segments than
    // there are parts, else by the segment of each part's index (0–0 when there is none).
    static std::vector<AudioPlaybackSegment> storySegments(const std::vector<AudioStoryPart>& parts,
                                                           const std::vector<StoryTranscriptionTiming>& transcription,
                                                           std::int64_t durationMs, const QString& combinedPath);
    // Only the last segment is brought to end at the audio's end.
    static std::vector<AudioPlaybackSegment> normalizeStorySegments(std::vector<AudioPlaybackSegment> segments,
                                                                    std::int64_t durationMs);
    // The legacy settings of an older list's meta file.
    static LegacyListSettings inferLegacyListPlaybackSettings(const Json& meta);
    static AudioPlaybackManifest legacyListManifest(const QString& combinedPath, const Json& meta,
                                                    const RecordingWithParts& recording, const AudioRenderSpec& renderSpec);
    static AudioPlaybackManifest legacyStoryManifest(const QString& combinedPath, const Json& meta,
                                                     const RecordingWithParts& recording, const AudioRenderSpec& renderSpec);
    // Whether the text can name an artifact folder: 16 or 17 characters of "0*-?[0-9a-f]+".
    static bool isSpecHashName(const QString& specHash);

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
    // Adopts the recording's files of the older layout as a ready, active artifact with its
    // render spec made current.
    virtual QCoro::Task<std::optional<AudioRenderSpec>> legacySpecFor(RecordingWithParts recording) const;

    const std::shared_ptr<AudioRenderSpecsRepository>& renderSpecs() const { return renderSpecs_; }
    const std::shared_ptr<AudioRenderArtifactsRepository>& artifacts() const { return artifacts_; }
    const std::shared_ptr<RecordingsRepository>& recordings() const { return recordings_; }

private:
    QCoro::Task<std::optional<AudioPlaybackSession>> loadOnce(std::int64_t recordingId, bool rebuildWithCurrentSettings);
    QCoro::Task<std::optional<AudioRenderArtifact>> adoptLegacyArtifact(QString combinedFile, QString legacyFolder,
                                                                        Json meta, RecordingWithParts recording,
                                                                        AudioRenderSpec renderSpec) const;
    // Deletes a folder one level under "audio_recordings/<recording id>"; refuses others.
    void deleteArtifactFolder(std::int64_t recordingId, const QString& folder) const;
    QString artifactFolder(std::int64_t recordingId, const QString& specHash) const;
    void writeManifest(const QString& path, const AudioPlaybackManifest& manifest) const;
    static AudioPlaybackManifest readManifest(const QString& path);

    std::map<std::int64_t, std::shared_ptr<AudioRenderFlight>> flights_;
    std::shared_ptr<AudioRenderSpecsRepository> renderSpecs_;
    std::shared_ptr<AudioRenderArtifactsRepository> artifacts_;
    std::shared_ptr<RecordingsRepository> recordings_;
};

extern const Pod<AudioRendererService> audioRendererServiceProvider;

}  // namespace tavirol
