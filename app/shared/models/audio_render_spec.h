#pragma once
// What a recording is rendered from (collection "AudioRenderSpec"): its type and language
// pair, the voices, the listening settings and a snapshot of its parts, summed up in the
// fingerprint `specHash`. The fingerprint names the rendering, so the same defining fields
// always give the same text; by the unique, replacing index on it, two render specs with equal
// defining fields are one record. A recording has at most one current render spec.
#include "base/time/instant.h"
#include "shared/models/record_id.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

namespace tavirol {

// Stored and hashed by name ("list", "story"); an unknown stored name reads as list.
enum class AudioRenderSpecRecordingType { list, story };

namespace AudioRenderSpecRecordingTypes {
QString name(AudioRenderSpecRecordingType t);
QString toString(AudioRenderSpecRecordingType t);  // "AudioRenderSpecRecordingType.<name>"
AudioRenderSpecRecordingType fromName(const QString& name);
}  // namespace AudioRenderSpecRecordingTypes

// The database's marker of an integer without a value.
inline constexpr std::int64_t kNoIntegerValue = std::numeric_limits<std::int64_t>::min();

struct AudioRenderSpec {
    std::int64_t id = kUnsavedRecordId;
    QString contentSnapshotJson;                   // compact JSON of the parts (snapshot)
    std::int64_t contentVersion = 1;               // raised by one each time the content changed
    std::optional<Instant> createdAt;
    bool isCurrent = true;
    QString languagePair;                          // the pair's stored text
    bool legacyDerived = false;                    // read back from an older rendering's files
    double pauseDuration = std::numeric_limits<double>::quiet_NaN();  // seconds
    bool playExample = false;
    bool playTerm = false;
    bool playTranslation = false;
    std::int64_t recordingId = kNoIntegerValue;
    AudioRenderSpecRecordingType recordingType = AudioRenderSpecRecordingType::list;
    std::int64_t repetitionCount = kNoIntegerValue;
    std::int64_t schemaVersion = 1;
    QString sourceVoiceId;
    std::optional<QString> sourceVoiceLanguageCode;
    QString specHash;
    std::optional<QString> translationVoiceId;
    std::optional<QString> translationVoiceLanguageCode;
    std::optional<Instant> updatedAt;

    // A new render spec: created and updated `now`, its fingerprint computed with schema version 1.
    static AudioRenderSpec create(AudioRenderSpec fields, Instant now);

    // The fingerprint of the given render spec's defining fields, hashed with `schemaVersion`.
    static QString computeSpecHash(const AudioRenderSpec& spec, std::int64_t schemaVersion);
    // The text that is hashed: one compact JSON object of the 15 defining fields.
    static QString specHashInput(const AudioRenderSpec& spec, std::int64_t schemaVersion);
    // Recomputes `specHash` from the record's own fields.
    void refreshSpecHash() { specHash = computeSpecHash(*this, schemaVersion); }

    static const isar::CollectionSchema<AudioRenderSpec>& isarSchema();
    bool operator==(const AudioRenderSpec&) const;
};

namespace AudioRenderSpecQuery {
isar::Condition recordingIdEqualTo(std::int64_t recordingId);
isar::Condition specHashEqualTo(const QString& specHash);  // without regard to case
isar::Condition isCurrentEqualTo(bool isCurrent);
}  // namespace AudioRenderSpecQuery

}  // namespace tavirol
