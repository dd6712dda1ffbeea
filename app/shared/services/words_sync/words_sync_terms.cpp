// The term upload of a push pass: deleted terms first, then changed ones, in batches of
// 200, and the backend's verdict on each.
#include "base/async/sleep.h"
#include "base/time/clock.h"
#include "shared/services/words_sync/sync_failures.h"
#include "shared/services/words_sync/upload_verdicts.h"
#include "shared/services/words_sync/words_sync_mapper.h"
#include "shared/services/words_sync/words_sync_service.h"

#include <QUuid>
#include <algorithm>

namespace tavirol {

namespace {

// The remote id is text locally but goes out as a number: "42" gives 42, while "a1", a course not
// linked or one without a remote id gives none. prepareBatch then skips the term, which stays
// pending.
std::optional<std::int64_t> decimalRemoteId(const Linked<LearningCourse>& course) {
    if (!course || !course->remoteId) return std::nullopt;
    bool ok = false;
    const std::int64_t id = course->remoteId->toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(id) : std::nullopt;
}

QString newTermSyncId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

// Runs update over the ids in runs of at most kApplySlice, with an event loop turn between runs.
// goOn is asked before each slice except the first, so the first is written even if the pass is
// already stale. A stop sets complete to false and keeps what earlier slices wrote; found holds
// the ids the repository reported up to then.
QCoro::Task<WordsSyncService::SlicedUpdate> WordsSyncService::updateWordsInSlices(
    QString userId, std::vector<std::int64_t> ids, WordsSyncRepository::WordUpdate update, std::function<bool()> goOn) {
    // std::unique drops only neighbouring duplicates, so the sort must come first. prepareBatch
    // can pass an id twice, for a term that got a new sync id and also has nothing to send.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    SlicedUpdate out;
    for (std::size_t from = 0; from < ids.size(); from += kApplySlice) {
        if (from > 0) {
            QCoro::Task<void> turning = nextEventLoopTurn();
            co_await std::move(turning);
            if (!goOn()) {
                out.complete = false;
                break;
            }
        }
        const auto first = ids.begin() + static_cast<std::ptrdiff_t>(from);
        const auto last = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), from + kApplySlice));
        // The update is not moved into the call, because the next slice needs it again.
        QCoro::Task<std::set<std::int64_t>> updating =
            repo_.updateWords(userId, std::vector<std::int64_t>(first, last), update);
        std::set<std::int64_t> found = co_await std::move(updating);
        out.found.merge(found);
    }
    co_return out;
}

// Repeats read, prepare, upload and apply until nothing is left. True means the queue is drained,
// holds only terms that cannot go out, or gave an answer that settled nothing. False means the
// pass went stale, take() refused, the failure was quiet or the backend has the sync disabled.
// Staleness is checked again after suspensions, since the pass may end during any of them.
QCoro::Task<bool> WordsSyncService::pushAll(SyncPassContext pass) {
    {
        // Courses go first because prepareBatch leaves out a term whose course has no remote id
        // yet.
        QCoro::Task<bool> waiting = repo_.hasCoursesWaitingForServer(pass.userId);
        if (co_await std::move(waiting)) {
            QCoro::Task<void> courses = syncCoursesNow(true);
            co_await std::move(courses);
        }
    }
    if (c_.uploadWaitingPictures) {
        // A std::exception from the picture upload is only logged, so it does not hold back the
        // terms.
        try {
            QCoro::Task<bool> pictures = c_.uploadWaitingPictures(pass.userId);
            if (co_await std::move(pictures)) deckChanged_ = true;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Word picture upload failed"), LogError(e));
        }
    }
    while (pass.current()) {
        QCoro::Task<std::vector<WordSyncTombstone>> readTombstones = repo_.tombstones(pass.userId, kTermBatch, false);
        auto tombstones = co_await std::move(readTombstones);
        std::vector<WordIsar> pending;
        // Tombstones fill the batch first and words get the rest: 30 tombstones leave room for 170
        // words. With a full batch of tombstones the words wait for a later round.
        if (static_cast<int>(tombstones.size()) < kTermBatch) {
            const int room = kTermBatch - static_cast<int>(tombstones.size());
            QCoro::Task<std::vector<WordIsar>> reading = repo_.pendingWords(pass.userId, room);
            pending = co_await std::move(reading);
        }
        if (tombstones.empty() && pending.empty()) co_return true;
        // The batch was read; it is prepared after a turn of the event loop.
        QCoro::Task<void> read = nextEventLoopTurn();
        co_await std::move(read);
        if (!pass.current()) co_return false;
        QCoro::Task<PreparedBatch> preparing = prepareBatch(pass, std::move(pending));
        PreparedBatch batch = co_await std::move(preparing);
        if (!pass.current()) co_return false;
        // Nothing can be sent. If prepareBatch also had nothing to settle, reading again would
        // return the same terms and the loop would not end; otherwise the next round looks for
        // further terms.
        if (tombstones.empty() && batch.sent.empty()) {
            if (!batch.changed) co_return true;
            continue;
        }
        // The event loop turns between preparing a batch and sending it, too.
        QCoro::Task<void> turning = nextEventLoopTurn();
        co_await std::move(turning);
        // The order matters: take() is not called for a stale pass.
        if (!pass.current() || !pass.take()) co_return false;
        std::vector<UserTermChange> changes;
        changes.reserve(tombstones.size() + batch.sent.size());
        for (const auto& t : tombstones) changes.push_back(UserTermChange::deletion(t.syncId, t.remoteId, t.deletedAt));
        for (const auto& s : batch.sent) changes.push_back(s.change);
        UserTermChangesResponse response;
        try {
            QCoro::Task<UserTermChangesResponse> sending = api_->upload(std::move(changes));
            response = co_await std::move(sending);
        } catch (...) {
            // Nothing of the batch has been applied at this point, so its tombstones and pending
            // flags remain for a later pass. A failure that is not quiet goes on to the caller.
            if (isQuietSyncFailure(std::current_exception())) co_return false;
            throw;
        }
        // An answer that arrives for a stale pass is dropped whole. The words sent keep the sync
        // ids stored by prepareBatch and stay pending.
        if (!response.enabled || !pass.current()) co_return false;
        QCoro::Task<bool> applying =
            applyUploadResults(pass, std::move(response.results), std::move(tombstones), std::move(batch.sent));
        const bool settled = co_await std::move(applying);
        // This stands before the settled check, so lists with newly identified words are marked
        // even when the verdicts settled nothing.
        QCoro::Task<void> marking = repo_.markListsHolding(pass.userId, batch.newlyIdentified);
        co_await std::move(marking);
        if (!settled) {
            // The same batch is not sent again in this pass; the rest of the pass still runs.
            *pass.unsettled = true;
            co_return true;
        }
        // The event loop turns between an answer's apply and the next batch's reading and
        // preparing: the interface never waits for both in one go.
        QCoro::Task<void> applied = nextEventLoopTurn();
        co_await std::move(applied);
    }
    co_return false;
}

// Sorts the pending terms into those to send, those with nothing to send and those without text,
// and writes new sync ids to the store before the upload. An id must be stored before the backend
// sees it, or a repeated upload would carry a different one for the same term.
QCoro::Task<WordsSyncService::PreparedBatch> WordsSyncService::prepareBatch(SyncPassContext pass,
                                                                            std::vector<WordIsar> pending) {
    const QString userId = pass.userId;
    PreparedBatch batch;
    // The maps keep syncChangedAt as it was read, so the update below can tell whether a term was
    // edited in the meantime.
    std::map<std::int64_t, QString> newIds;
    std::map<std::int64_t, std::optional<Instant>> unchanged;
    std::map<std::int64_t, std::optional<Instant>> empty;
    for (auto& term : pending) {
        const auto courseId = decimalRemoteId(term.course);
        if (!courseId) continue;
        const WordSyncContent content = WordsSyncMapper::contentOf(term);
        if (content.text.isEmpty()) {
            empty[term.id] = term.syncChangedAt;
            continue;
        }
        // The id is set on the term before changeFor reads it; the stored row gets it in the
        // update below.
        if (!term.syncId || term.syncId->isEmpty()) {
            term.syncId = newTermSyncId();
            newIds[term.id] = *term.syncId;
        }
        if (auto change = WordsSyncMapper::changeFor(term, courseId)) {
            // Besides the change, SentWord keeps the time stamp, repetitions and content hash as
            // sent. applyAccepted compares against them once the answer is in.
            batch.sent.push_back(SentWord{term.id, std::move(*change), term.syncChangedAt, term.repetitions,
                                          WordsSyncMapper::contentHash(content)});
        } else {
            unchanged[term.id] = term.syncChangedAt;
        }
    }
    std::vector<std::int64_t> ids;
    for (const auto& [id, _] : newIds) ids.push_back(id);
    for (const auto& [id, _] : unchanged) ids.push_back(id);
    for (const auto& [id, _] : empty) ids.push_back(id);
    std::set<std::int64_t> found;
    if (!ids.empty()) {
        QCoro::Task<SlicedUpdate> updating = updateWordsInSlices(
            userId, std::move(ids),
            [&](WordIsar& stored) {
                // Only a missing id is filled in; one stored since the read is left as it is.
                if (const auto it = newIds.find(stored.id);
                    it != newIds.end() && (!stored.syncId || stored.syncId->isEmpty()))
                    stored.syncId = it->second;
                // With a newer stamp the term was edited after the read, so it stays pending and
                // the edit is not lost. The same test guards the empty terms below.
                if (const auto it = unchanged.find(stored.id); it != unchanged.end() && stored.syncChangedAt == it->second)
                    stored.syncPending = false;
                if (const auto it = empty.find(stored.id); it != empty.end() && stored.syncChangedAt == it->second) {
                    stored.syncRejected = true;
                    stored.syncPending = false;
                }
                return true;
            },
            pass.current);
        // A stop part way leaves terms without their new sync ids out of the batch; the pass
        // is stale then and sends nothing.
        SlicedUpdate updated = co_await std::move(updating);
        found = std::move(updated.found);
    }
    // A term whose new id was not stored must not go out. With new ids for 7 and 9 and only 7
    // found, 9 is dropped and 7 counts as newly identified; terms that already had an id are
    // unaffected.
    std::erase_if(batch.sent, [&](const SentWord& s) { return newIds.contains(s.wordId) && !found.contains(s.wordId); });
    for (const auto& [id, _] : newIds)
        if (found.contains(id)) batch.newlyIdentified.insert(id);
    batch.changed = !batch.sent.empty() || !unchanged.empty() || !empty.empty();
    co_return batch;
}

// Applies the verdicts in order: settled tombstones go, kept words are updated, lists holding
// renamed words are marked, and deletions come last. Returns false only if there was nothing in
// any of these groups, which tells pushAll not to send the same batch again.
QCoro::Task<bool> WordsSyncService::applyUploadResults(SyncPassContext pass, std::vector<UserTermResult> results,
                                                       std::vector<WordSyncTombstone> tombstones,
                                                       std::vector<SentWord> sent) {
    const QString userId = pass.userId;
    auto verdicts = sortUploadVerdicts<UserTerm>(
        results, tombstones, sent, [](const SentWord& s) { return s.wordId; },
        [](UserTermResult& r) -> std::optional<UserTerm>& { return r.term; },
        [this](const SentWord& word, const UserTermResult& r) {
            log_.warning(QStringLiteral("Server refused word ") + QString::number(word.wordId) + QStringLiteral(": ") +
                         r.reason.value_or(QStringLiteral("no reason")));
        });
    auto& kept = verdicts.kept;
    const auto& settledTombstones = verdicts.settledTombstones;
    const auto& toDelete = verdicts.toDelete;
    {
        QCoro::Task<void> removing = repo_.removeTombstones(settledTombstones);
        co_await std::move(removing);
    }
    std::set<std::int64_t> renamed;
    bool complete = true;
    if (!kept.empty()) {
        std::vector<std::int64_t> ids;
        for (const auto& [id, _] : kept) ids.push_back(id);
        // A stop part way (the pass went stale) leaves the rest pending: sent again, the
        // backend knows them by their sync ids.
        QCoro::Task<SlicedUpdate> updating = updateWordsInSlices(userId, std::move(ids), [&](WordIsar& term) {
            // at() throws for an unknown id, so this relies on being called only for the ids taken
            // from kept.
            const auto& k = kept.at(term.id);
            switch (k.status) {
            case UserTermResultStatus::rejected:
                // A refusal concerns the wording that was sent. If the term was edited since, it
                // stays pending so that the new wording gets its own verdict.
                if (term.syncChangedAt == k.sent->changedAt) {
                    term.syncRejected = true;
                    term.syncPending = false;
                }
                break;
            case UserTermResultStatus::notFound:
                // Without the remote id and the confirmed repetitions, the term goes back in the
                // queue with no backend state to build on. Its sync id is kept.
                term.remoteId.reset();
                term.syncedRepetitions.reset();
                term.syncPending = true;
                break;
            case UserTermResultStatus::applied:
                // Must be compared before applyAccepted, which can overwrite syncId with the
                // backend's.
                if (term.syncId != k.record->clientId) renamed.insert(term.id);
                applyAccepted(term, *k.record, *k.sent);
                break;
            case UserTermResultStatus::deleted: break;
            }
            return true;
        }, pass.current);
        const SlicedUpdate updated = co_await std::move(updating);
        complete = updated.complete;
    }
    {
        QCoro::Task<void> marking = repo_.markListsHolding(userId, renamed);
        co_await std::move(marking);
    }
    // After a stop part way nothing is deleted here, as the pass is stale.
    if (complete && !toDelete.empty()) {
        if (c_.deleteWords) {
            QCoro::Task<void> deleting = c_.deleteWords(toDelete);
            co_await std::move(deleting);
        }
        deckChanged_ = true;
    }
    co_return !settledTombstones.empty() || !kept.empty() || !toDelete.empty();
}

// Merges an accepted word into the stored term. If the term is as it was sent, the backend's
// record wins and the term is marked synced; otherwise local edits are kept and only the confirmed
// base moves. deckChanged_ is set only where repetitions or wording really change.
void WordsSyncService::applyAccepted(WordIsar& term, const UserTerm& t, const SentWord& s) {
    if (term.syncChangedAt != s.changedAt) {
        // Changed while the request was out: answers given meanwhile go on top of the
        // backend's history, and the term stays pending against the confirmed base.
        if (term.repetitions.startsWith(s.repetitions)) {
            // With "AB" sent, "ABC" stored now and "XAB" returned, the new tail "C" is added to
            // give "XABC". If the stored history no longer starts with what was sent, it is left
            // alone.
            const QString merged = t.repetitions + term.repetitions.mid(s.repetitions.size());
            if (merged != term.repetitions) {
                term.repetitions = merged;
                deckChanged_ = true;
            }
        }
        term.remoteId = t.id;
        term.syncId = t.clientId;
        term.syncedRepetitions = t.repetitions;
        // The hash is that of the content sent, not of the current wording, which may have moved
        // on.
        term.syncedContentHash = static_cast<std::int64_t>(s.contentHash);
        term.syncPending = true;
        return;
    }
    if (t.repetitions != term.repetitions) {
        WordsSyncMapper::applyProgress(term, t);
        deckChanged_ = true;
    }
    if (wordingDiffers(term, t)) {
        WordsSyncMapper::applyContent(term, t);
        deckChanged_ = true;
    }
    // Comes last, after the comparisons above have used the term's own values.
    WordsSyncMapper::markSynced(term, t);
}

// A value the backend leaves out is no difference: a missing translation is compared with the
// local one itself, and an empty definition or example is skipped. A local definition "a tree"
// against "" thus does not count. Text and sense id are compared as they are.
bool WordsSyncService::wordingDiffers(const WordIsar& term, const UserTerm& t) {
    const WordSyncContent c = WordsSyncMapper::contentOf(term);
    if (c.text != t.text) return true;
    if (c.translation != t.translation.value_or(c.translation)) return true;
    if (!t.definition.isEmpty() && t.definition != c.definition) return true;
    if (!t.example.isEmpty() && t.example != c.example) return true;
    return c.senseId != t.senseId;
}

}  // namespace tavirol
