/*
 * Removes a batch of terms inside the caller's write transaction, in a fixed order: tombstones,
 * list membership, the terms, then detail records. The first two steps work from copies of the
 * terms read at the start. The last step looks at the links of the terms that remain, so it has to
 * follow the removal. One timestamp serves the tombstones and the changed lists.
 */
#include "shared/repositories/term_deletion.h"

#include "base/time/clock.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"
#include "shared/models/words_sync_records.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <set>

namespace tavirol::TermDeletion {

Outcome deleteTerms(isar::Isar& db, const std::vector<std::int64_t>& ids, bool recordTombstones) {
    Outcome out;
    auto terms = db.collection<WordIsar>();
    std::vector<WordIsar> found;
    // The set drops repeated ids, so a term passed twice yields one tombstone; ids without a
    // stored row are skipped. With only 5 stored, {5, 5, 9} leaves one entry.
    for (const std::int64_t id : std::set<std::int64_t>(ids.begin(), ids.end())) {
        if (auto t = terms.get(id)) found.push_back(std::move(*t));
    }
    if (found.empty()) return out;
    const Instant now = clockPod().now();

    if (recordTombstones) {
        std::vector<WordSyncTombstone> stones;
        for (const auto& t : found) {
            // A tombstone needs a syncId, so a term without one leaves none, but it is still
            // deleted below.
            if (!t.syncId) continue;
            stones.push_back(
                {.deletedAt = now, .isList = false, .remoteId = t.remoteId, .syncId = *t.syncId, .userId = t.userId});
        }
        if (!stones.empty()) db.collection<WordSyncTombstone>().putAll(stones);
    }

    // The owner's lists that hold any of the terms lose them.
    std::set<std::int64_t> gone;
    for (const auto& t : found) gone.insert(t.id);
    auto lists = db.collection<WordList>();
    std::vector<WordList> changed;
    std::vector<std::vector<std::int64_t>> remaining;
    // The owner comes from the first term found, so a batch is expected to hold the terms of one
    // user.
    for (auto& list : lists.filter(WordListQuery::userIdEqualTo(found.front().userId)).findAll()) {
        const auto members = lists.linkedIds(list.id, "words");
        std::vector<std::int64_t> keep;
        for (const auto m : members) {
            if (!gone.contains(m)) keep.push_back(m);
        }
        // Equal sizes mean no member was dropped, and the list is neither marked nor written.
        // Members {3, 7, 8} with 7 gone keep {3, 8}, so that list goes on.
        if (keep.size() == members.size()) continue;
        WordsSyncRepository::markListChanged(list, now);
        changed.push_back(std::move(list));
        remaining.push_back(std::move(keep));
    }
    if (!changed.empty()) {
        const auto deletedMeanwhile = WordsSyncRepository::keepListSyncState(db, changed);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            // A put would bring back the row of a list reported here. The index i pairs changed
            // with remaining, which were filled together.
            if (deletedMeanwhile.contains(changed[i].id)) continue;
            changed[i].words.clear();
            lists.put(changed[i]);
            lists.updateLinks(changed[i].id, "words", remaining[i], {}, true);
            ++out.changedLists;
        }
    }

    out.deletedTermIds.assign(gone.begin(), gone.end());
    terms.removeAll(out.deletedTermIds);

    // The details of the deleted terms go with them only when no other term shows them
    // (terms of equal text and translation share one record), together with any record
    // that no term shows any more.
    auto infos = db.collection<TermInformation>();
    std::set<std::int64_t> used;
    for (const std::int64_t termId : terms.where().findIds()) {
        if (auto info = terms.linkedId(termId, "information")) used.insert(*info);
    }
    std::vector<std::int64_t> orphans;
    for (const std::int64_t id : infos.where().findIds()) {
        if (!used.contains(id)) orphans.push_back(id);
    }
    out.deletedInformation += infos.removeAll(orphans);
    return out;
}

}  // namespace tavirol::TermDeletion
