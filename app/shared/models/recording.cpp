/*
 * Defines the stored form of recordings and of their list and story parts, along with the
 * conditions used to look recordings up. A recording links to one course and to two sets of parts,
 * and each part carries its own course link as well. Links name their target collection by text,
 * so those texts have to agree with the names given to the collection schemas. The recording type
 * is stored as a number, and fromStored turns it back into a value.
 */
#include "shared/models/recording.h"

namespace tavirol {

namespace RecordingTypes {
QString name(RecordingType t) { return t == RecordingType::story ? QStringLiteral("story") : QStringLiteral("list"); }
QString toString(RecordingType t) { return QStringLiteral("RecordingType.") + name(t); }
// Only 1 reads as story; none, 0 or an unfamiliar number such as 7 all read as list, so loading
// never yields a value outside the enum. The schema's getter writes the enum's own number, so the
// round trip depends on story keeping the value 1.
RecordingType fromStored(std::optional<int> byte) {
    return byte && *byte == 1 ? RecordingType::story : RecordingType::list;
}
}  // namespace RecordingTypes

const isar::CollectionSchema<Recording>& Recording::isarSchema() {
    // Both part links are declared for every recording, whatever its recordingType, and nothing
    // here ties the type to the kind of parts linked.
    static const auto schema =
        isar::CollectionSchema<Recording>("Recording", &Recording::id)
            .property("count", &Recording::count)
            .property("createAt", &Recording::createAt)
            .property("duration", &Recording::duration)
            .property("languagePairString", &Recording::languagePairString)
            .property("name", &Recording::name)
            .property(
                "recordingType", [](const Recording& r) { return static_cast<int>(r.recordingType); },
                [](Recording& r, std::optional<int> b) { r.recordingType = RecordingTypes::fromStored(b); })
            .property("settingsConfig", &Recording::settingsConfig)
            .property("updateAt", &Recording::updateAt)
            .property("userId", &Recording::userId)
            .link("course", "LearningCourse")
            .links("audioListParts", "AudioListPart")
            .links("audioStoryParts", "AudioStoryPart");
    return schema;
}

const isar::CollectionSchema<AudioListPart>& AudioListPart::isarSchema() {
    // The collection name must stay equal to the target named by the audioListParts link of
    // Recording.
    static const auto schema = isar::CollectionSchema<AudioListPart>("AudioListPart", &AudioListPart::id)
                                   .property("duration", &AudioListPart::duration)
                                   .property("end", &AudioListPart::end)
                                   .property("exampleOfUseText", &AudioListPart::exampleOfUseText)
                                   .property("languagePairString", &AudioListPart::languagePairString)
                                   .property("originalText", &AudioListPart::originalText)
                                   .property("start", &AudioListPart::start)
                                   .property("translationText", &AudioListPart::translationText)
                                   .property("wordKey", &AudioListPart::wordKey)
                                   .link("course", "LearningCourse");
    return schema;
}

const isar::CollectionSchema<AudioStoryPart>& AudioStoryPart::isarSchema() {
    static const auto schema = isar::CollectionSchema<AudioStoryPart>("AudioStoryPart", &AudioStoryPart::id)
                                   .property("backendStoryId", &AudioStoryPart::backendStoryId)
                                   .property("duration", &AudioStoryPart::duration)
                                   .property("end", &AudioStoryPart::end)
                                   .property("languagePairString", &AudioStoryPart::languagePairString)
                                   .property("start", &AudioStoryPart::start)
                                   .property("storyText", &AudioStoryPart::storyText)
                                   .link("course", "LearningCourse");
    return schema;
}

namespace RecordingQuery {
isar::Condition userIdEqualTo(const QString& userId) { return isar::Condition::equalTo("userId", userId); }
isar::Condition nameEqualTo(const QString& name) { return isar::Condition::equalTo("name", name); }
// Wraps a condition written for the course, such as
// LearningCourseQuery::normalizedLanguagePairEqualTo(key), so that it applies through the link
// instead of to the recording's own properties. The text "course" must match the link name in
// Recording's schema.
isar::Condition course(isar::Condition onCourse) { return isar::Condition::link("course", std::move(onCourse)); }
}  // namespace RecordingQuery

}  // namespace tavirol
