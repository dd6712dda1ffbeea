#pragma once
// The sync engine's own bookkeeping collections: the per-user position in the download
// feed (WordsSyncState) and the deletions the server has not confirmed yet
// (WordSyncTombstone). Stored as the collections "WordsSyncState" and "WordSyncTombstone".
#include "base/time/instant.h"
#include "shared/models/record_id.h"
#include "services/isar/isar_query.h"
#include "services/isar/isar_schema.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

struct WordsSyncState {
    std::int64_t id = kUnsavedRecordId;
    std::int64_t cursor = 0;                  // "cursor": where the next download starts
    std::optional<std::int64_t> feedVersion;  // "feedVersion": none counts as 1
    std::optional<Instant> lastFullPullAt;    // "lastFullPullAt"
    // "fullPullSince": where an unfinished full download goes on (none: from the start)
    std::optional<std::int64_t> fullPullSince;
    QString userId;                           // "userId"

    static const isar::CollectionSchema<WordsSyncState>& isarSchema();
    bool operator==(const WordsSyncState&) const = default;
};

struct WordSyncTombstone {
    std::int64_t id = kUnsavedRecordId;
    Instant deletedAt;                     // "deletedAt"
    bool isList = false;                   // "isList": a word list rather than a term
    std::optional<std::int64_t> remoteId;  // "remoteId"
    QString syncId;                        // "syncId"
    QString userId;                        // "userId"

    static const isar::CollectionSchema<WordSyncTombstone>& isarSchema();
    bool operator==(const WordSyncTombstone&) const = default;
};

namespace WordSyncTombstoneQuery {
isar::Condition userIdEqualTo(const QString& userId);
isar::Condition isListEqualTo(bool isList);
}  // namespace WordSyncTombstoneQuery

}  // namespace tavirol
