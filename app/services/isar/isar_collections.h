#pragma once
// The collections of the local database, in their fixed order. A record joins the database
// by one line here (and its include). Only the host wiring and tests include this header.
#include "services/isar/isar_schema.h"
#include "shared/models/app_settings.h"
#include "shared/models/feature_reveal.h"

#include <vector>

namespace tavirol {

inline std::vector<const isar::SchemaInfo*> isarCollections() {
    return {
        // WordIsar
        // TermInformation
        // FlashcardsSession
        // WordList
        &FeatureReveal::isarSchema(),
        // Recording, AudioListPart, AudioStoryPart, AudioRenderSpec, AudioRenderArtifact, AudioListSettings
        // UserPreference
        // Profile
        // LearningCourse
        // TreatEvent, TreatsSnapshot
        &AppSettings::isarSchema(),
        // WordsSyncState, WordSyncTombstone, SyncedSetting
    };
}

}  // namespace tavirol
