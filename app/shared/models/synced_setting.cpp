/*
 * Maps the rows of synced settings to their stored collection and builds the condition that
 * selects the rows of one user. The schema is built on the first call and the same object is
 * returned from then on, so a reference to it stays valid. The quoted names are the stored ones
 * and need not follow a renamed C++ field.
 */
#include "shared/models/synced_setting.h"

namespace tavirol {

const isar::CollectionSchema<SyncedSetting>& SyncedSetting::isarSchema() {
    static const auto schema = isar::CollectionSchema<SyncedSetting>("SyncedSetting", &SyncedSetting::id)
                                   .property("baseValue", &SyncedSetting::baseValue)
                                   .property("changedAt", &SyncedSetting::changedAt)
                                   .property("keyChangedAt", &SyncedSetting::keyChangedAt)
                                   .property("name", &SyncedSetting::name)
                                   .property("pending", &SyncedSetting::pending)
                                   .property("userId", &SyncedSetting::userId)
                                   .property("value", &SyncedSetting::value)
                                   .property("waitingChangedAt", &SyncedSetting::waitingChangedAt)
                                   .property("waitingValue", &SyncedSetting::waitingValue)
                                   .index("userId", {{"userId"}});
    return schema;
}

namespace SyncedSettingQuery {
// The text must match the property name in the schema, which also carries the index on it.
isar::Condition userIdEqualTo(const QString& userId) { return isar::Condition::equalTo("userId", userId); }
}  // namespace SyncedSettingQuery

}  // namespace tavirol
