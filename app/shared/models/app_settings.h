#pragma once
// AppSettings: the single record (id 1) of flags of the one-time local data migrations.
// A flag is false until its migration has run, then true for good. Stored as the
// collection "AppSettings".
#include "services/isar/isar.h"

namespace tavirol {

struct AppSettings {
    static constexpr isar::Id kId = 1;

    isar::Id id = kId;
    bool isAudioRecordingsLinkedToLearningCoursesV22 = false;
    bool isFlashcardsSessionOutcomeMigratedV21 = false;
    bool isFlashcardsSessionsLinkedToLearningCoursesV22 = false;
    bool isWordListsLinkedToLearningCoursesV22 = false;
    bool isWordsMigratedToLearningCoursesV20 = false;  // only stored; nothing reads or sets it

    bool operator==(const AppSettings&) const = default;

    static const isar::CollectionSchema<AppSettings>& isarSchema();

    // The stored record, or one with id 1 and every flag false when none is stored.
    static AppSettings load(isar::Isar& db);
};

}  // namespace tavirol
