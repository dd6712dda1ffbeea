#pragma once
// What was rendered for one render spec fingerprint (collection "AudioRenderArtifact"): where its
// files are, its state and its length. At most one artifact per fingerprint (a unique,
// replacing index) and at most one active artifact per recording.
#include "base/time/instant.h"
#include "shared/models/audio_render_spec.h"
#include "shared/models/record_id.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

// Stored by name; an unknown stored name reads as missing.
enum class AudioRenderArtifactStatus { missing, rendering, ready, failed, stale };

namespace AudioRenderArtifactStatuses {
QString name(AudioRenderArtifactStatus s);
QString toString(AudioRenderArtifactStatus s);  // "AudioRenderArtifactStatus.<name>"
AudioRenderArtifactStatus fromName(const QString& name);
}  // namespace AudioRenderArtifactStatuses

struct AudioRenderArtifact {
    std::int64_t id = kUnsavedRecordId;
    std::optional<QString> combinedAudioPath;  // the combined audio file to play
    std::optional<Instant> createdAt;
    std::optional<QString> errorMessage;       // why it is not usable
    bool isActive = false;                     // the artifact the recording plays
    QString manifestPath;                      // its "manifest.json"
    std::int64_t recordingId = kNoIntegerValue;
    QString specHash;                          // the fingerprint that was rendered
    AudioRenderArtifactStatus status = AudioRenderArtifactStatus::missing;
    QString storageRoot;                       // the artifact's folder
    std::int64_t totalDurationMs = 0;
    std::optional<Instant> verifiedAt;         // when its files were last found complete

    static const isar::CollectionSchema<AudioRenderArtifact>& isarSchema();
    bool operator==(const AudioRenderArtifact&) const = default;
};

namespace AudioRenderArtifactQuery {
isar::Condition recordingIdEqualTo(std::int64_t recordingId);
isar::Condition specHashEqualTo(const QString& specHash);  // without regard to case
isar::Condition isActiveEqualTo(bool isActive);
}  // namespace AudioRenderArtifactQuery

}  // namespace tavirol
