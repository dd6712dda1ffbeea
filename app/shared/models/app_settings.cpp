/*
 * Binds the AppSettings flags to their stored property names and reads the one record back by its
 * fixed id.
 */
#include "shared/models/app_settings.h"

namespace tavirol {

const isar::CollectionSchema<AppSettings>& AppSettings::isarSchema() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every caller.
    static const auto schema =
        isar::CollectionSchema<AppSettings>("AppSettings", &AppSettings::id)
            .property("isAudioRecordingsLinkedToLearningCoursesV22", &AppSettings::isAudioRecordingsLinkedToLearningCoursesV22)
            .property("isFlashcardsSessionOutcomeMigratedV21", &AppSettings::isFlashcardsSessionOutcomeMigratedV21)
            .property("isFlashcardsSessionsLinkedToLearningCoursesV22",
                      &AppSettings::isFlashcardsSessionsLinkedToLearningCoursesV22)
            .property("isWordListsLinkedToLearningCoursesV22", &AppSettings::isWordListsLinkedToLearningCoursesV22)
            .property("isWordsMigratedToLearningCoursesV20", &AppSettings::isWordsMigratedToLearningCoursesV20);
    return schema;
}

AppSettings AppSettings::load(isar::Isar& db) {
    auto stored = db.collection<AppSettings>().get(kId);
    // Nothing is written when no record exists: the caller gets a default object and the
    // collection stays as it was.
    return stored ? *stored : AppSettings{};
}

}  // namespace tavirol
