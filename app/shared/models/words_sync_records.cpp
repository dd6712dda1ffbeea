/*
 * Describes the two sync bookkeeping records to the local database and supplies conditions for
 * finding tombstones. Each isarSchema() ties stored property names to struct fields and declares
 * an index over some of them. The query helpers refer to the tombstone properties by those same
 * strings, so a rename has to be made in the schema, its index and the helper together.
 */
#include "shared/models/words_sync_records.h"

namespace tavirol {

const isar::CollectionSchema<WordsSyncState>& WordsSyncState::isarSchema() {
    // A function-local static is built once, on the first call, and lives until the program exits,
    // so callers may keep the reference.
    static const auto schema = isar::CollectionSchema<WordsSyncState>("WordsSyncState", &WordsSyncState::id)
                                   .property("cursor", &WordsSyncState::cursor)
                                   .property("feedVersion", &WordsSyncState::feedVersion)
                                   .property("lastFullPullAt", &WordsSyncState::lastFullPullAt)
                                   .property("fullPullSince", &WordsSyncState::fullPullSince)
                                   .property("userId", &WordsSyncState::userId)
                                   .index("userId", {{"userId"}});
    return schema;
}

const isar::CollectionSchema<WordSyncTombstone>& WordSyncTombstone::isarSchema() {
    static const auto schema = isar::CollectionSchema<WordSyncTombstone>("WordSyncTombstone", &WordSyncTombstone::id)
                                   .property("deletedAt", &WordSyncTombstone::deletedAt)
                                   .property("isList", &WordSyncTombstone::isList)
                                   .property("remoteId", &WordSyncTombstone::remoteId)
                                   .property("syncId", &WordSyncTombstone::syncId)
                                   .property("userId", &WordSyncTombstone::userId)
                                   .index("userId_isList", {{"userId"}, {"isList"}});
    return schema;
}

namespace WordSyncTombstoneQuery {
// The compiler does not check this string against the name registered in the schema.
isar::Condition userIdEqualTo(const QString& userId) { return isar::Condition::equalTo("userId", userId); }
isar::Condition isListEqualTo(bool isList) { return isar::Condition::equalTo("isList", isList); }
}  // namespace WordSyncTombstoneQuery

}  // namespace tavirol
