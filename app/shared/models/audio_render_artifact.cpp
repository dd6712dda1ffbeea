/*
 * Converts an artifact's state to and from its stored name, maps the record to its collection and
 * builds the query conditions. The status passes through name on the way out and fromName on the
 * way in, so the enum's number is not what gets stored.
 */
#include "shared/models/audio_render_artifact.h"

#include <array>

namespace tavirol {

namespace AudioRenderArtifactStatuses {
namespace {
// Position i holds the name of the enumerator with value i, so "ready" at 2 belongs to ready. A
// new state goes into both lists at the same place; renaming an entry makes records stored under
// the old name read as missing.
constexpr std::array<const char*, 5> kArtifactStatusNames{"missing", "rendering", "ready", "failed", "stale"};
}  // namespace
// at() throws for a value outside 0 to 4 instead of reading past the array.
QString name(AudioRenderArtifactStatus s) {
    return QString::fromLatin1(kArtifactStatusNames.at(static_cast<std::size_t>(s)));
}
QString toString(AudioRenderArtifactStatus s) { return QStringLiteral("AudioRenderArtifactStatus.") + name(s); }
// The match is exact, so "Ready" finds nothing and gives missing.
AudioRenderArtifactStatus fromName(const QString& name) {
    for (std::size_t i = 0; i < kArtifactStatusNames.size(); ++i) {
        if (name == QLatin1String(kArtifactStatusNames.at(i))) return static_cast<AudioRenderArtifactStatus>(i);
    }
    return AudioRenderArtifactStatus::missing;
}
}  // namespace AudioRenderArtifactStatuses

const isar::CollectionSchema<AudioRenderArtifact>& AudioRenderArtifact::isarSchema() {
    using isar::Case;
    using A = AudioRenderArtifact;
    // The status setter turns an empty optional into empty text, which matches no name and so
    // reads as missing.
    static const auto schema =
        isar::CollectionSchema<A>("AudioRenderArtifact", &A::id)
            .property("combinedAudioPath", &A::combinedAudioPath)
            .property("createdAt", &A::createdAt)
            .property("errorMessage", &A::errorMessage)
            .property("isActive", &A::isActive, false)
            .property("manifestPath", &A::manifestPath)
            .property("recordingId", &A::recordingId, kNoIntegerValue)
            .property("specHash", &A::specHash)
            .property(
                "status", [](const A& a) { return AudioRenderArtifactStatuses::name(a.status); },
                [](A& a, std::optional<QString> n) { a.status = AudioRenderArtifactStatuses::fromName(n.value_or(QString())); })
            .property("storageRoot", &A::storageRoot)
            .property("totalDurationMs", &A::totalDurationMs, 0)
            .property("verifiedAt", &A::verifiedAt)
            .index("recordingId", {{"recordingId"}})
            .index("specHash", {{"specHash", Case::Insensitive}}, /*unique=*/true, /*replace=*/true)
            .index("isActive", {{"isActive"}});
    return schema;
}

namespace AudioRenderArtifactQuery {
isar::Condition recordingIdEqualTo(std::int64_t recordingId) {
    return isar::Condition::equalTo("recordingId", recordingId);
}
isar::Condition specHashEqualTo(const QString& specHash) {
    return isar::Condition::equalTo("specHash", specHash, isar::Case::Insensitive);
}
isar::Condition isActiveEqualTo(bool isActive) { return isar::Condition::equalTo("isActive", isActive); }
}  // namespace AudioRenderArtifactQuery

}  // namespace tavirol
