// The word-list steps of a pass: the upload of deleted and changed lists (at most 50 lists
// and 10,000 members a request; a larger first list goes alone) and the application of
// downloaded lists.
#include "shared/services/words_sync/sync_failures.h"
#include "shared/services/words_sync/upload_verdicts.h"
#include "shared/services/words_sync/words_sync_mapper.h"
#include "shared/services/words_sync/words_sync_service.h"

#include <QUuid>

namespace tavirol {

namespace {

// Gives the course's backend id as a number, or nothing when the list has no course, the course
// has no remote id, or its text is not a whole number ("12a" fails the conversion).
// prepareListBatch leaves such a list out, so it stays pending for a later pass.
std::optional<std::int64_t> listCourseRemoteId(const WordList& list) {
    if (!list.course || !list.course->remoteId) return std::nullopt;
    bool ok = false;
    const std::int64_t id = list.course->remoteId->toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(id) : std::nullopt;
}

}  // namespace

// Sends batches until nothing sendable is left, and then returns true. False means the upload
// stopped early: the pass is no longer current, take() refused, a quiet failure occurred, the
// response was not enabled, or a batch settled nothing. Storage is read afresh in each round, so
// progress depends on applyListResults and prepareListBatch clearing what they have dealt with.
QCoro::Task<bool> WordsSyncService::pushLists(SyncPassContext pass) {
    while (pass.current()) {
        QCoro::Task<std::vector<WordSyncTombstone>> readTombstones = repo_.tombstones(pass.userId, kListBatch, true);
        auto tombstones = co_await std::move(readTombstones);
        std::vector<WordList> pending;
        if (static_cast<int>(tombstones.size()) < kListBatch) {
            // Deletions take their places in the batch first and changed lists fill the rest. With
            // a batch of 50 and 20 tombstones, up to 30 lists are read; with 50 tombstones, none
            // are.
            const int room = kListBatch - static_cast<int>(tombstones.size());
            QCoro::Task<std::vector<WordList>> reading = repo_.pendingLists(pass.userId, room);
            pending = co_await std::move(reading);
        }
        if (tombstones.empty() && pending.empty()) co_return true;
        QCoro::Task<PreparedListBatch> preparing = prepareListBatch(pass.userId, std::move(pending));
        PreparedListBatch batch = co_await std::move(preparing);
        if (tombstones.empty() && batch.sent.empty()) {
            // Nothing to send, but lists may have been settled as unchanged. In that case the next
            // read can reach lists that did not fit this time; otherwise another round would read
            // the same ones again.
            if (!batch.changed) co_return true;
            continue;
        }
        // The order matters: take() is not called for a pass that has already been superseded.
        if (!pass.current() || !pass.take()) co_return false;
        std::vector<UserTermListChange> changes;
        for (const auto& t : tombstones)
            changes.push_back(UserTermListChange::deletion(t.syncId, t.remoteId, t.deletedAt));
        // The change is copied, not moved, because applyListResults still needs the sent title and
        // members after the request.
        for (const auto& s : batch.sent) changes.push_back(s.change);
        UserTermListChangesResponse response;
        try {
            QCoro::Task<UserTermListChangesResponse> sending = api_->uploadLists(std::move(changes));
            response = co_await std::move(sending);
        } catch (...) {
            // Quiet failures end the upload without an error and leave the lists pending. Other
            // exceptions go on to the caller.
            if (isQuietSyncFailure(std::current_exception())) co_return false;
            throw;
        }
        // The pass is checked again because it can lose its standing while the request is out. The
        // results are then dropped before anything is written locally.
        if (!response.enabled || !pass.current()) co_return false;
        QCoro::Task<bool> applying =
            applyListResults(pass.userId, std::move(response.results), std::move(tombstones), std::move(batch.sent));
        // Without this stop, a batch in which nothing was settled would be read and sent again
        // without end.
        if (!co_await std::move(applying)) co_return false;
    }
    co_return false;
}

// Turns pending lists into changes ready to send. It also saves new sync ids and clears the
// pending flag of lists that turn out to match the agreed state, both in one update before the
// upload starts.
QCoro::Task<WordsSyncService::PreparedListBatch> WordsSyncService::prepareListBatch(QString userId,
                                                                                   std::vector<WordList> pending) {
    PreparedListBatch batch;
    std::map<std::int64_t, QString> newIds;
    // Holds syncChangedAt as it was when the list was read, so that an edit made before the update
    // below can be noticed.
    std::map<std::int64_t, std::optional<Instant>> unchanged;
    std::size_t memberSum = 0;
    for (auto& list : pending) {
        const auto courseId = listCourseRemoteId(list);
        if (!courseId) continue;
        QCoro::Task<std::set<QString>> reading = repo_.listMembers(list);
        const std::set<QString> members = co_await std::move(reading);
        // Checked before the list gets an id or joins the batch, so a list that does not fit is
        // left untouched for the next round. With 6,000 members counted and 5,000 more to come,
        // 11,000 is over the limit and the loop ends. An empty batch skips the check, or a list
        // above the limit could not be sent at all.
        if (!batch.sent.empty() && memberSum + members.size() > static_cast<std::size_t>(kListMembersPerBatch)) break;
        if (!list.syncId || list.syncId->isEmpty()) {
            // The id has to exist before listChangeFor runs, since the change takes its clientId
            // from the list.
            list.syncId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            newIds[list.id] = *list.syncId;
        }
        auto change = WordsSyncMapper::listChangeFor(list, courseId, members);
        memberSum += members.size();
        if (change) {
            std::optional<std::set<QString>> base;
            if (change->base) base = std::set<QString>(change->base->begin(), change->base->end());
            // The members, the base and syncChangedAt are a snapshot of what was sent.
            // applyListResults compares the stored list with it to find edits made during the
            // request.
            batch.sent.push_back(SentList{list.id, std::move(*change), list.syncChangedAt, members, std::move(base)});
        } else {
            unchanged[list.id] = list.syncChangedAt;
        }
    }
    std::vector<std::int64_t> ids;
    for (const auto& [id, _] : newIds) ids.push_back(id);
    for (const auto& [id, _] : unchanged) ids.push_back(id);
    std::set<std::int64_t> found;
    if (!ids.empty()) {
        QCoro::Task<std::set<std::int64_t>> updating =
            repo_.updateLists(userId, ids, [&](WordList& stored, const std::set<QString>&) {
                // An id stored in the meantime is kept. Saving the new id before the request means
                // that, if the answer is lost, the next attempt uses the same id and does not look
                // like another list.
                if (const auto it = newIds.find(stored.id);
                    it != newIds.end() && (!stored.syncId || stored.syncId->isEmpty()))
                    stored.syncId = it->second;
                // The flag is cleared only if the list has not been edited since it was read; a
                // newer edit stays pending.
                if (const auto it = unchanged.find(stored.id);
                    it != unchanged.end() && stored.syncChangedAt == it->second)
                    stored.syncPending = false;
                return ListUpdate::write();
            });
        found = co_await std::move(updating);
    }
    // A list whose new id could not be stored is not sent, because its row was not among those
    // updated. Lists that already had an id are not tested here.
    std::erase_if(batch.sent, [&](const SentList& s) { return newIds.contains(s.listId) && !found.contains(s.listId); });
    batch.changed = !batch.sent.empty() || !unchanged.empty();
    co_return batch;
}

// Writes the backend's verdicts to the local store and returns whether anything was settled, which
// pushLists uses to decide on another round. Lists to be merged are taken out of kept first, so
// the update below does not touch them.
QCoro::Task<bool> WordsSyncService::applyListResults(QString userId, std::vector<UserTermListResult> results,
                                                     std::vector<WordSyncTombstone> tombstones,
                                                     std::vector<SentList> sent) {
    auto verdicts = sortUploadVerdicts<UserTermList>(
        results, tombstones, sent, [](const SentList& s) { return s.listId; },
        [](UserTermListResult& r) -> std::optional<UserTermList>& { return r.list; }, [](const SentList&, const auto&) {});
    auto& kept = verdicts.kept;
    auto& settledTombstones = verdicts.settledTombstones;
    auto& toDelete = verdicts.toDelete;
    // A backend list that another local list already stands for: the two become one.
    std::vector<std::pair<std::int64_t, std::int64_t>> merges;
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->second.record) {
            QCoro::Task<std::optional<WordList>> looking = repo_.listByRemoteId(userId, it->second.record->id);
            const auto other = co_await std::move(looking);
            // Finding the list itself is the normal case for one uploaded before. Another list
            // means two local rows for one backend list: if list 7 was sent, record 900 comes back
            // and list 3 already has remote id 900, then 7 is merged into 3.
            if (other && other->id != it->first) {
                merges.emplace_back(it->first, other->id);
                // erase returns the following entry, so the increment at the end of the loop must
                // be skipped.
                it = kept.erase(it);
                continue;
            }
        }
        ++it;
    }
    {
        QCoro::Task<void> removing = repo_.removeTombstones(settledTombstones);
        co_await std::move(removing);
    }
    if (!kept.empty()) {
        std::vector<std::int64_t> ids;
        for (const auto& [id, _] : kept) ids.push_back(id);
        QCoro::Task<std::set<std::int64_t>> updating =
            repo_.updateLists(userId, ids, [&](WordList& list, const std::set<QString>& localMembers) {
                const auto& k = kept.at(list.id);
                switch (k.status) {
                case UserTermResultStatus::rejected:
                    // The rejection applies to the version that was sent. If the list was edited
                    // since, it stays pending and the new version gets its own try.
                    if (list.syncChangedAt == k.sent->changedAt) {
                        list.syncRejected = true;
                        list.syncPending = false;
                    }
                    return ListUpdate::write();
                case UserTermResultStatus::notFound:
                    // Without a remote id, listChangeFor treats the list as new and sends its full
                    // members with no base, so the next round creates it again.
                    list.remoteId.reset();
                    list.syncPending = true;
                    return ListUpdate::write();
                case UserTermResultStatus::applied: {
                    list.remoteId = k.record->id;
                    if (!k.record->clientId.isEmpty()) list.syncId = k.record->clientId;
                    // Stays pending if the list was edited during the request. Read with a change
                    // time of 10:00 and now showing 10:02, it goes out again; with 10:00 still in
                    // place it is done.
                    list.syncPending = list.syncChangedAt != k.sent->changedAt;
                    const MemberSet remote(k.record->members.begin(), k.record->members.end());
                    ListUpdate u;
                    u.members = WordsSyncMapper::membersAfterUpload(localMembers, k.sent->members, k.sent->base, remote);
                    u.serverMembers = remote;
                    // A rename made while the request was out is still to be sent.
                    u.agreedName = k.sent->change.title;
                    return u;
                }
                case UserTermResultStatus::deleted: break;
                }
                return ListUpdate::leave();
            });
        co_await std::move(updating);
    }
    if (!toDelete.empty()) {
        QCoro::Task<void> deleting = repo_.deleteListsFromServer(toDelete);
        co_await std::move(deleting);
    }
    for (const auto& [source, target] : merges) {
        QCoro::Task<void> merging = repo_.mergeListInto(userId, source, target);
        co_await std::move(merging);
    }
    co_return !settledTombstones.empty() || !kept.empty() || !toDelete.empty() || !merges.empty();
}

// Looks a course up once per cache and remembers misses too, so many lists of an unknown course
// cost one query. The cache pointer must not be null.
QCoro::Task<std::optional<LearningCourse>> WordsSyncService::cachedCourse(QString userId, std::int64_t remoteId,
                                                                          CourseCache* cache) {
    if (const auto it = cache->find(remoteId); it != cache->end()) co_return std::as_const(it->second);
    QCoro::Task<std::optional<LearningCourse>> looking = repo_.courseByRemoteId(userId, remoteId);
    auto course = co_await std::move(looking);
    (*cache)[remoteId] = course;
    co_return course;
}

// Sorts downloaded lists into inserts, updates and deletions, then writes them in that order. A
// local match is sought by remote id, then by sync id, and last by name among unsynced lists, from
// the surest to the weakest evidence.
QCoro::Task<void> WordsSyncService::applyLists(QString userId, std::vector<UserTermList> lists, CourseCache* cache) {
    std::vector<std::pair<WordList, std::set<QString>>> inserts;
    std::map<std::int64_t, UserTermList> remembered;
    std::map<std::int64_t, LearningCourse> rememberedCourse;
    std::vector<std::int64_t> toDelete;
    for (auto& remote : lists) {
        std::optional<WordList> local;
        {
            QCoro::Task<std::optional<WordList>> byRemote = repo_.listByRemoteId(userId, remote.id);
            local = co_await std::move(byRemote);
        }
        // Catches a list whose sync id was saved before an upload but whose remote id was not
        // stored, for example because the answer never arrived.
        if (!local && !remote.clientId.isEmpty()) {
            QCoro::Task<std::optional<WordList>> bySync = repo_.listBySyncId(userId, remote.clientId);
            local = co_await std::move(bySync);
        }
        // Deletions come before the course lookup, so they also work for a list whose course is
        // unknown or deleted here.
        if (remote.deletedAt) {
            if (local) toDelete.push_back(local->id);
            continue;
        }
        QCoro::Task<std::optional<LearningCourse>> looking = cachedCourse(userId, remote.learningCourseId, cache);
        const auto course = co_await std::move(looking);
        if (!course || course->deletedAt) continue;
        if (!local) {
            // A list made locally with the same title in the same course is joined with the
            // backend list instead of standing beside it as a duplicate.
            QCoro::Task<std::optional<WordList>> byName =
                repo_.unsyncedListByName(userId, course->id, remote.title);
            local = co_await std::move(byName);
        }
        if (!local) {
            // The same backend list twice in one call: the first copy is inserted.
            bool queued = false;
            for (const auto& [l, _] : inserts) queued = queued || l.remoteId == remote.id;
            if (!queued) {
                WordList list = WordsSyncMapper::newList(remote, *course);
                list.userId = userId;
                inserts.emplace_back(std::move(list), std::set<QString>(remote.members.begin(), remote.members.end()));
            }
            continue;
        }
        // If two downloaded entries lead to the same local list, the later one replaces the
        // earlier in both maps, which must keep the same keys for the update below.
        remembered[local->id] = remote;
        rememberedCourse.insert_or_assign(local->id, *course);
    }
    if (!inserts.empty()) {
        QCoro::Task<void> inserting = repo_.insertLists(std::move(inserts));
        co_await std::move(inserting);
    }
    if (!remembered.empty()) {
        std::vector<std::int64_t> ids;
        for (const auto& [id, _] : remembered) ids.push_back(id);
        QCoro::Task<std::set<std::int64_t>> updating =
            repo_.updateLists(userId, ids, [&](WordList& list, const std::set<QString>& localMembers) {
                const UserTermList& remote = remembered.at(list.id);
                const MemberSet remoteMembers(remote.members.begin(), remote.members.end());
                // Runs before the branches, so a mended course is part of whichever update
                // follows.
                const bool mended = WordsSyncMapper::mendCourse(list, rememberedCourse.at(list.id));
                // First link between a local and a backend list: no agreed state exists to tell a
                // removal from an addition, so the two sets are joined. Local {a, b} and remote
                // {b, c} give {a, b, c}, and the list stays pending so that a is uploaded.
                if (!list.remoteId) {
                    list.remoteId = remote.id;
                    if (!remote.clientId.isEmpty()) list.syncId = remote.clientId;
                    list.syncPending = true;
                    list.syncRejected = false;
                    ListUpdate u;
                    MemberSet all = localMembers;
                    all.insert(remoteMembers.begin(), remoteMembers.end());
                    u.members = std::move(all);
                    u.serverMembers = remoteMembers;
                    u.markSynced = false;
                    return u;
                }
                if (list.syncPending) {
                    // Local changes stay until sent; a mended course is written.
                    ListUpdate u = mended ? ListUpdate::write() : ListUpdate::leave();
                    u.markSynced = true;
                    return u;
                }
                // A blank title from the backend does not wipe the local name.
                if (!remote.title.trimmed().isEmpty()) list.wordListName = remote.title;
                ListUpdate u;
                u.members = WordsSyncMapper::membersAfterDownload(list.syncedMembers, localMembers, remoteMembers);
                u.serverMembers = remoteMembers;
                return u;
            });
        co_await std::move(updating);
    }
    if (!toDelete.empty()) {
        QCoro::Task<void> deleting = repo_.deleteListsFromServer(toDelete);
        co_await std::move(deleting);
    }
}

}  // namespace tavirol
