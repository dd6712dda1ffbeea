#pragma once
// The collections of the local database, in their fixed order. A record joins the database
// by one line here (and its include). It names the records, so it lives with the wiring
// above every layer; only the composition root and tests include it. Header-only, so tests
// that link just the domain area can use it.
#include "services/isar/isar_schema.h"
#include "shared/models/app_settings.h"
#include "shared/models/audio_list_settings.h"
#include "shared/models/audio_render_artifact.h"
#include "shared/models/audio_render_spec.h"
#include "shared/models/feature_reveal.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/learning_course.h"
#include "shared/models/profile.h"
#include "shared/models/recording.h"
#include "shared/models/synced_setting.h"
#include "shared/models/term_information.h"
#include "shared/models/treat_event.h"
#include "shared/models/user_preference.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"
#include "shared/models/words_sync_records.h"

#include <vector>

namespace tavirol {

inline std::vector<const isar::SchemaInfo*> isarCollections() {
    return {
        &WordIsar::isarSchema(),
        &TermInformation::isarSchema(),
        &FlashcardsSession::isarSchema(),
        &WordList::isarSchema(),
        &FeatureReveal::isarSchema(),
        &Recording::isarSchema(),
        &AudioListPart::isarSchema(),
        &AudioStoryPart::isarSchema(),
        &AudioRenderSpec::isarSchema(),
        &AudioRenderArtifact::isarSchema(),
        &AudioListSettings::isarSchema(),
        &UserPreference::isarSchema(),
        &Profile::isarSchema(),
        &LearningCourse::isarSchema(),
        &TreatEvent::isarSchema(),
        &TreatsSnapshot::isarSchema(),
        &AppSettings::isarSchema(),
        &WordsSyncState::isarSchema(),
        &WordSyncTombstone::isarSchema(),
        &SyncedSetting::isarSchema(),
    };
}

}  // namespace tavirol
