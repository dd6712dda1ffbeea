#pragma once
// A listening track the user made from terms of one course (Recording), with one part per
// spoken unit: an AudioListPart per term of a list, an AudioStoryPart per paragraph of a
// story. Stored as the collections "Recording", "AudioListPart" and "AudioStoryPart"; none
// has an index. Each record and part links to the course of its pair and user.
#include "base/time/instant.h"
#include "shared/models/learning_course.h"
#include "shared/models/linked.h"
#include "shared/models/record_id.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// Stored as one byte: list 0, story 1; any other byte reads as list.
enum class RecordingType { list = 0, story = 1 };

namespace RecordingTypes {
QString name(RecordingType t);
QString toString(RecordingType t);  // "RecordingType.<name>"
RecordingType fromStored(std::optional<int> byte);
}  // namespace RecordingTypes

struct Recording {
    std::int64_t id = kUnsavedRecordId;
    std::optional<std::int64_t> count;     // "count": terms picked
    std::optional<Instant> createAt;       // "createAt"
    std::optional<std::int64_t> duration;  // "duration": milliseconds of rendered audio
    QString languagePairString;            // "languagePairString": the pair's stored text
    QString name;                          // "name"
    RecordingType recordingType = RecordingType::list;  // "recordingType"
    std::optional<QString> settingsConfig;  // "settingsConfig"
    std::optional<Instant> updateAt;        // "updateAt"
    std::optional<QString> userId;          // "userId"

    // Single link "course"; present when loaded. The parts links "audioListParts" and
    // "audioStoryParts" are read and written through the collection.
    Linked<LearningCourse> course;

    static const isar::CollectionSchema<Recording>& isarSchema();
    bool operator==(const Recording&) const = default;
};

struct AudioListPart {
    std::int64_t id = kUnsavedRecordId;
    std::optional<std::int64_t> duration;     // "duration"
    std::optional<std::int64_t> end;          // "end"
    std::optional<QString> exampleOfUseText;  // "exampleOfUseText"
    // "languagePairString": the learned language's code in new parts; older parts hold a
    // whole pair text, which the start-up repair brings into the stored pair form.
    QString languagePairString;
    std::optional<QString> originalText;     // "originalText"
    std::optional<std::int64_t> start;       // "start"
    std::optional<QString> translationText;  // "translationText"
    std::optional<QString> wordKey;          // "wordKey"

    Linked<LearningCourse> course;  // link "course"; the reverse link "recording" is not held

    static const isar::CollectionSchema<AudioListPart>& isarSchema();
    bool operator==(const AudioListPart&) const = default;
};

struct AudioStoryPart {
    std::int64_t id = kUnsavedRecordId;
    std::optional<QString> backendStoryId;  // "backendStoryId"
    std::optional<std::int64_t> duration;   // "duration"
    std::optional<std::int64_t> end;        // "end"
    QString languagePairString;             // "languagePairString", as for list parts
    std::optional<std::int64_t> start;      // "start"
    std::optional<QString> storyText;       // "storyText"

    Linked<LearningCourse> course;  // link "course"

    static const isar::CollectionSchema<AudioStoryPart>& isarSchema();
    bool operator==(const AudioStoryPart&) const = default;
};

// A recording with the parts its links name, in link order.
struct RecordingWithParts {
    Recording recording;
    std::vector<AudioListPart> audioListParts;
    std::vector<AudioStoryPart> audioStoryParts;
};

namespace RecordingQuery {
isar::Condition userIdEqualTo(const QString& userId);
isar::Condition nameEqualTo(const QString& name);
isar::Condition course(isar::Condition onCourse);
}  // namespace RecordingQuery

}  // namespace tavirol
