/*
 * Keeps sync bookkeeping correct when user saves and the sync engine write the same records. A
 * save marks its records as pending, then re-reads the stored rows inside its transaction and
 * takes over the identity and agreed state found there, so only the user's own edits come from the
 * copy in memory. Answer histories are the one field merged from both sides. Deletions leave
 * tombstones, because the deleted row can no longer tell the backend anything. The local-change
 * signal is sent after the commit, so whoever it wakes reads finished data.
 */
#include "shared/services/words_sync/words_sync_repository.h"

#include "base/time/clock.h"

namespace tavirol {

const Pod<LocalChanges> localChangesPod([] { return std::make_shared<LocalChanges>(); });

// Clearing syncRejected gives a record the backend once refused another chance, since rejected
// records are not picked for sending. Without `content` the content time keeps its old value, so a
// new answer alone does not make the wording look newly edited. Callers that mark a batch pass one
// `now` to give all its records the same time.
void WordsSyncRepository::markChanged(WordIsar& term, bool content, std::optional<Instant> now) {
    const Instant t = now.value_or(clockPod().now());
    term.syncPending = true;
    term.syncRejected = false;
    term.syncChangedAt = t;
    if (content) term.syncContentChangedAt = t;
}

void WordsSyncRepository::markListChanged(WordList& list, std::optional<Instant> now) {
    list.syncPending = true;
    list.syncRejected = false;
    list.syncChangedAt = now.value_or(clockPod().now());
}

const std::vector<std::string>& WordsSyncRepository::changeMarkProperties() {
    // These strings must match the field names that the two functions above set; a mark added
    // there has to be added here as well.
    static const std::vector<std::string> properties{"syncPending", "syncRejected", "syncChangedAt"};
    return properties;
}

// Histories grow at the end, so what follows `base` in `local` is what was answered here. A local
// history that already begins with the stored one needs no merge, and one that does not begin with
// `base` was rewritten rather than extended, so it is kept as it is. With base "ab", local "abcd"
// and stored "abx", the suffix "cd" is appended to give "abxcd".
QString WordsSyncRepository::rebaseRepetitions(const QString& local, const QString& base, const QString& stored) {
    if (local.startsWith(stored)) return local;
    if (!local.startsWith(base)) return local;
    const QString suffix = local.mid(base.size());
    // Part of the suffix may already be at the end of the stored history; the longest such part is
    // skipped. With base "ab", local "abcd" and stored "abxc", "cd" does not match but "c" does,
    // so only "d" is added: "abxcd". Trying short parts first could append an answer twice: for
    // suffix "cc" and stored "axcc" it would stop at one "c" and give "axccc".
    for (qsizetype n = suffix.size(); n >= 1; --n) {
        if (stored.endsWith(QStringView(suffix).left(n))) return stored + suffix.mid(n);
    }
    return stored + suffix;
}

std::set<std::int64_t> WordsSyncRepository::keepSyncState(isar::Isar& db, std::vector<WordIsar>& terms) {
    std::set<std::int64_t> gone;
    auto collection = db.collection<WordIsar>();
    for (auto& term : terms) {
        // A term that was never saved has no stored row to take anything from and is written as it
        // is.
        if (term.id == kUnsavedRecordId) continue;
        const auto stored = collection.get(term.id);
        if (!stored) {
            // Only a missing row whose copy has a sync id is reported as deleted; a term without
            // one is left to the caller to write.
            if (term.syncId) gone.insert(term.id);
            continue;
        }
        const QString storedBase = stored->syncedRepetitions.value_or(QString());
        const QString ownBase = term.syncedRepetitions.value_or(QString());
        // Different bases mean that the engine agreed a newer history after this copy was loaded.
        // Own base "ab", local "abc" and stored "abd" give "abdc". With equal bases the local
        // history stands. A missing base counts as empty, so a term never confirmed equals one
        // confirmed with no answers.
        if (storedBase != ownBase) term.repetitions = rebaseRepetitions(term.repetitions, ownBase, stored->repetitions);
        // The stored values win even when they are empty. The pending and rejected marks are
        // deliberately not among them: they stay as the caller set them, or the save would lose
        // its own change mark.
        term.syncId = stored->syncId;
        term.remoteId = stored->remoteId;
        term.syncedRepetitions = stored->syncedRepetitions;
        term.syncedContentHash = stored->syncedContentHash;
        term.needsDictionaryDetails = stored->needsDictionaryDetails;
        // The later time wins, so a stale copy cannot move an edit back in time; a time present on
        // one side only is kept.
        if (!term.syncContentChangedAt) {
            term.syncContentChangedAt = stored->syncContentChangedAt;
        } else if (stored->syncContentChangedAt && *stored->syncContentChangedAt > *term.syncContentChangedAt) {
            term.syncContentChangedAt = stored->syncContentChangedAt;
        }
    }
    return gone;
}

std::set<std::int64_t> WordsSyncRepository::keepListSyncState(isar::Isar& db, std::vector<WordList>& lists) {
    std::set<std::int64_t> gone;
    auto collection = db.collection<WordList>();
    for (auto& list : lists) {
        if (list.id == kUnsavedRecordId) continue;
        const auto stored = collection.get(list.id);
        if (stored) {
            // A name changed only in the passed copy is lost here, so a rename cannot rely on this
            // step to be stored.
            list.wordListName = stored->wordListName;
            list.syncId = stored->syncId;
            list.remoteId = stored->remoteId;
            list.syncedMembers = stored->syncedMembers;
            list.syncedName = stored->syncedName;
            list.awaitingMembers = stored->awaitingMembers;
        } else if (list.syncId) {
            gone.insert(list.id);
        }
    }
    return gone;
}

namespace {
isar::Condition stateOf(const QString& userId) { return isar::Condition::equalTo("userId", userId); }
}  // namespace

QCoro::Task<WordsSyncState> WordsSyncRepository::state(QString userId) const {
    auto db = co_await database();
    auto stored = db->collection<WordsSyncState>().filter(stateOf(userId)).findFirst();
    if (stored) co_return std::move(*stored);
    co_return WordsSyncState{.userId = userId};
}

QCoro::Task<std::int64_t> WordsSyncRepository::saveState(WordsSyncState state) const {
    auto db = co_await database();
    co_return db->writeTxn([&] {
        auto states = db->collection<WordsSyncState>();
        // The lookup sits inside the write transaction so that two unsaved states of one user
        // cannot both become rows: the second finds the first one's id and overwrites it.
        if (state.id == kUnsavedRecordId) {
            if (const auto ids = states.filter(stateOf(state.userId)).findIds(); !ids.empty()) state.id = ids.front();
        }
        return states.put(state);
    });
}

QCoro::Task<void> WordsSyncRepository::recordDeletions(std::vector<WordIsar> terms) const {
    const Instant t = clockPod().now();
    std::vector<WordSyncTombstone> stones;
    for (const auto& term : terms) {
        // Without a sync id there is no identity by which the backend could be told of the
        // deletion, so the term gets no tombstone.
        if (!term.syncId) continue;
        stones.push_back({.deletedAt = t, .isList = false, .remoteId = term.remoteId, .syncId = *term.syncId,
                          .userId = term.userId});
    }
    if (stones.empty()) co_return;
    auto db = co_await database();
    db->writeTxn([&] { db->collection<WordSyncTombstone>().putAll(stones); });
    notifyLocalChange();
}

void WordsSyncRepository::recordListDeletions(isar::Isar& db, const std::vector<WordList>& lists) {
    const Instant t = clockPod().now();
    std::vector<WordSyncTombstone> stones;
    for (const auto& list : lists) {
        if (!list.syncId) continue;
        stones.push_back({.deletedAt = t, .isList = true, .remoteId = list.remoteId, .syncId = *list.syncId,
                          .userId = list.userId});
    }
    if (stones.empty()) return;
    db.writeTxn([&] { db.collection<WordSyncTombstone>().putAll(stones); });
}

QCoro::Task<std::vector<WordSyncTombstone>> WordsSyncRepository::tombstones(QString userId, bool isList) const {
    auto db = co_await database();
    co_return db->collection<WordSyncTombstone>()
        .filter(WordSyncTombstoneQuery::userIdEqualTo(userId) && WordSyncTombstoneQuery::isListEqualTo(isList))
        .sortBy("id")
        .findAll();
}

// The terms are read and written in the same transaction, so no stale copy is involved and
// keepSyncState is not needed.
void markWordsShowingInformation(isar::Isar& db, const std::vector<std::int64_t>& informationIds) {
    if (informationIds.empty()) return;
    auto collection = db.collection<WordIsar>();
    std::vector<WordIsar> terms;
    std::set<std::int64_t> seen;
    for (const std::int64_t infoId : std::set<std::int64_t>(informationIds.begin(), informationIds.end())) {
        for (auto& term : collection.filter(WordIsarQuery::information(isar::Condition::idEqualTo(infoId))).findAll()) {
            // A term reached through more than one id is kept once, so it is not written twice.
            if (seen.insert(term.id).second) terms.push_back(std::move(term));
        }
    }
    if (terms.empty()) return;
    const Instant t = clockPod().now();
    for (auto& term : terms) WordsSyncRepository::markChanged(term, true, t);
    collection.putAll(terms);
}

void LessonsSyncRepository::markChanged(FlashcardsSession& session) {
    session.syncPending = true;
    session.syncRejected = false;
}

void LessonsSyncRepository::keepSyncState(isar::Isar& db, std::vector<FlashcardsSession>& sessions) {
    auto collection = db.collection<FlashcardsSession>();
    for (auto& s : sessions) {
        if (s.id == kUnsavedRecordId) continue;
        // Only the two sync columns: the whole record would parse every entry of the lesson.
        const auto stored = collection.filter(isar::Condition::idEqualTo(s.id));
        // One column is read per query. An empty result means the row is gone; the record is then
        // left as passed and, unlike for terms and lists, not reported.
        const auto syncIds = stored.property("syncId", &FlashcardsSession::syncId);
        if (syncIds.empty()) continue;
        // A stored id replaces the one in memory only when it is set, so an id given to the copy
        // but not stored yet survives.
        if (syncIds.front()) s.syncId = syncIds.front();
        const auto remoteIds = stored.property("remoteId", &FlashcardsSession::remoteId);
        if (!remoteIds.empty() && remoteIds.front()) s.remoteId = remoteIds.front();
    }
}

}  // namespace tavirol
