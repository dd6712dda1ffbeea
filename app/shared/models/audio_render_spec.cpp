/*
 * Builds render specs, computes their fingerprints and maps them to their collection. create
 * stamps the times and calls computeSpecHash, which hashes the text made by specHashInput;
 * refreshSpecHash takes the same path with the record's own schema version. Setting a field does
 * not touch specHash, so code that edits a defining field has to refresh the hash afterwards.
 */
#include "shared/models/audio_render_spec.h"

#include "shared/utils/compact_json.h"
#include "shared/utils/stable_hash.h"

#include <cmath>

namespace tavirol {

namespace AudioRenderSpecRecordingTypes {
// This name goes into the hashed text as well as the database, so a new spelling would change the
// fingerprint of specs of that type.
QString name(AudioRenderSpecRecordingType t) {
    return t == AudioRenderSpecRecordingType::story ? QStringLiteral("story") : QStringLiteral("list");
}
QString toString(AudioRenderSpecRecordingType t) { return QStringLiteral("AudioRenderSpecRecordingType.") + name(t); }
// Only the exact text "story" gives story; "Story" reads as list.
AudioRenderSpecRecordingType fromName(const QString& name) {
    return name == QLatin1String("story") ? AudioRenderSpecRecordingType::story : AudioRenderSpecRecordingType::list;
}
}  // namespace AudioRenderSpecRecordingTypes

// Works on its own copy, so the caller's object is unchanged. A specHash already in the fields is
// overwritten, while id, isCurrent and the other fields pass through. The times are not hashed, so
// equal fields created at two moments get the same fingerprint.
AudioRenderSpec AudioRenderSpec::create(AudioRenderSpec fields, Instant now) {
    fields.createdAt = now;
    fields.updatedAt = now;
    fields.specHash = computeSpecHash(fields, 1);
    return fields;
}

// Left out are id, isCurrent, legacyDerived, both times and specHash itself, so switching
// isCurrent keeps the fingerprint. Raising contentVersion from 1 to 2 changes it even when the
// snapshot is the same. Adding, dropping or renaming a key here changes the text for unchanged
// content, and its new fingerprint then no longer matches the stored one.
QString AudioRenderSpec::specHashInput(const AudioRenderSpec& s, std::int64_t schemaVersion) {
    compact_json::Object o;
    o.add(QStringLiteral("recordingId"), s.recordingId)
        .add(QStringLiteral("recordingType"), AudioRenderSpecRecordingTypes::name(s.recordingType))
        .add(QStringLiteral("schemaVersion"), schemaVersion)
        .add(QStringLiteral("contentVersion"), s.contentVersion)
        .add(QStringLiteral("languagePair"), s.languagePair)
        .add(QStringLiteral("sourceVoiceId"), s.sourceVoiceId)
        .add(QStringLiteral("sourceVoiceLanguageCode"), s.sourceVoiceLanguageCode)
        .add(QStringLiteral("translationVoiceId"), s.translationVoiceId)
        .add(QStringLiteral("translationVoiceLanguageCode"), s.translationVoiceLanguageCode)
        .add(QStringLiteral("playTerm"), s.playTerm)
        .add(QStringLiteral("playTranslation"), s.playTranslation)
        .add(QStringLiteral("playExample"), s.playExample)
        .addReal(QStringLiteral("pauseDuration"), s.pauseDuration)
        .add(QStringLiteral("repetitionCount"), s.repetitionCount)
        .add(QStringLiteral("contentSnapshotJson"), s.contentSnapshotJson);
    return o.text();
}

// The version that counts is the argument; spec.schemaVersion plays no part in the result.
QString AudioRenderSpec::computeSpecHash(const AudioRenderSpec& spec, std::int64_t schemaVersion) {
    return stableHash(specHashInput(spec, schemaVersion));
}

// Written out by hand because of the pause, so a new field has to be added here too, or specs
// differing only in it compare equal.
bool AudioRenderSpec::operator==(const AudioRenderSpec& o) const {
    // Not-a-number never equals itself, and it is the default pause: with a plain comparison a
    // default spec would differ from its own copy. Two such pauses count as equal here; one
    // against 1.5 does not.
    const auto samePause = pauseDuration == o.pauseDuration || (std::isnan(pauseDuration) && std::isnan(o.pauseDuration));
    return samePause && id == o.id && contentSnapshotJson == o.contentSnapshotJson &&
           contentVersion == o.contentVersion && createdAt == o.createdAt && isCurrent == o.isCurrent &&
           languagePair == o.languagePair && legacyDerived == o.legacyDerived && playExample == o.playExample &&
           playTerm == o.playTerm && playTranslation == o.playTranslation && recordingId == o.recordingId &&
           recordingType == o.recordingType && repetitionCount == o.repetitionCount &&
           schemaVersion == o.schemaVersion && sourceVoiceId == o.sourceVoiceId &&
           sourceVoiceLanguageCode == o.sourceVoiceLanguageCode && specHash == o.specHash &&
           translationVoiceId == o.translationVoiceId &&
           translationVoiceLanguageCode == o.translationVoiceLanguageCode && updatedAt == o.updatedAt;
}

const isar::CollectionSchema<AudioRenderSpec>& AudioRenderSpec::isarSchema() {
    using isar::Case;
    using S = AudioRenderSpec;
    // The third argument of a property repeats that member's initializer in the header, such as 1
    // for contentVersion and true for isCurrent; keep the two in step. The specHash index ignores
    // case, so fingerprints that differ only in case count as one.
    static const auto schema =
        isar::CollectionSchema<S>("AudioRenderSpec", &S::id)
            .property("contentSnapshotJson", &S::contentSnapshotJson)
            .property("contentVersion", &S::contentVersion, 1)
            .property("createdAt", &S::createdAt)
            .property("isCurrent", &S::isCurrent, true)
            .property("languagePair", &S::languagePair)
            .property("legacyDerived", &S::legacyDerived, false)
            .property("pauseDuration", &S::pauseDuration, std::numeric_limits<double>::quiet_NaN())
            .property("playExample", &S::playExample, false)
            .property("playTerm", &S::playTerm, false)
            .property("playTranslation", &S::playTranslation, false)
            .property("recordingId", &S::recordingId, kNoIntegerValue)
            .property(
                "recordingType", [](const S& s) { return AudioRenderSpecRecordingTypes::name(s.recordingType); },
                [](S& s, std::optional<QString> n) {
                    // An empty optional becomes empty text, which fromName turns into list.
                    s.recordingType = AudioRenderSpecRecordingTypes::fromName(n.value_or(QString()));
                })
            .property("repetitionCount", &S::repetitionCount, kNoIntegerValue)
            .property("schemaVersion", &S::schemaVersion, 1)
            .property("sourceVoiceId", &S::sourceVoiceId)
            .property("sourceVoiceLanguageCode", &S::sourceVoiceLanguageCode)
            .property("specHash", &S::specHash)
            .property("translationVoiceId", &S::translationVoiceId)
            .property("translationVoiceLanguageCode", &S::translationVoiceLanguageCode)
            .property("updatedAt", &S::updatedAt)
            .index("recordingId", {{"recordingId"}})
            .index("specHash", {{"specHash", Case::Insensitive}}, /*unique=*/true, /*replace=*/true)
            .index("isCurrent", {{"isCurrent"}});
    return schema;
}

namespace AudioRenderSpecQuery {
isar::Condition recordingIdEqualTo(std::int64_t recordingId) {
    return isar::Condition::equalTo("recordingId", recordingId);
}
isar::Condition specHashEqualTo(const QString& specHash) {
    return isar::Condition::equalTo("specHash", specHash, isar::Case::Insensitive);
}
// This matches current specs of any recording; finding the one of a given recording also needs
// recordingIdEqualTo.
isar::Condition isCurrentEqualTo(bool isCurrent) { return isar::Condition::equalTo("isCurrent", isCurrent); }
}  // namespace AudioRenderSpecQuery

}  // namespace tavirol
