#pragma once
// The sync bookkeeping of terms, word lists and lesson records: the marks that flag a
// record as changed, the steps that run inside a save's write transaction so that an older
// copy in memory cannot undo what the sync engine stored meanwhile, the deletion
// tombstones, and the local-change signal that wakes the sync engine.
//
// The save protocol: mark the records; open one write transaction; keepSyncState (terms),
// keepListSyncState (lists) or LessonsSyncRepository::keepSyncState (lesson records); write;
// after the commit, notifyLocalChange() once.
#include "base/di/pod.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"
#include "shared/models/words_sync_records.h"
#include "shared/repositories/base_repository.h"

#include <QObject>
#include <set>
#include <vector>

namespace tavirol {

// The process's local-change signal: one event per finished local save or deletion.
// Listeners run synchronously inside notify(), so they must only schedule work.
class LocalChanges : public QObject {
    Q_OBJECT
public:
    void notify() { emit changed(); }
signals:
    void changed();
};

extern const Pod<LocalChanges> localChangesPod;

class WordsSyncRepository : public BaseRepository<WordIsar> {
public:
    using BaseRepository::BaseRepository;

    static LocalChanges& localChanges() { return localChangesPod(); }
    static void notifyLocalChange() { localChangesPod().notify(); }

    // syncPending true, syncRejected false, syncChangedAt `now` (the clock's now when none)
    // and, with `content`, syncContentChangedAt too.
    static void markChanged(WordIsar& term, bool content = false, std::optional<Instant> now = std::nullopt);
    static void markListChanged(WordList& list, std::optional<Instant> now = std::nullopt);

    // Inside the caller's write transaction, before the terms are written: for each stored
    // term the stored sync identity and agreed state win, the later content-change time is
    // kept, and a history the sync engine agreed meanwhile becomes the base of the local
    // answers.
    static void keepSyncState(isar::Isar& db, std::vector<WordIsar>& terms);
    // The local history re-applied onto a newer stored one (answers added locally since
    // `base` are appended once).
    static QString rebaseRepetitions(const QString& local, const QString& base, const QString& stored);
    // Inside the caller's write transaction, before the lists are written: the stored name
    // and sync identity and members win; gives the ids of lists deleted meanwhile that had
    // a sync id (they must not be written).
    static std::set<std::int64_t> keepListSyncState(isar::Isar& db, std::vector<WordList>& lists);

    // The user's download position: the stored row, or a new unsaved one at cursor 0.
    QCoro::Task<WordsSyncState> state(QString userId) const;
    // Writes the row and gives its id. An unsaved row of a user who already has one
    // replaces that row, so each user keeps one.
    QCoro::Task<std::int64_t> saveState(WordsSyncState state) const;

    // One tombstone per term with a sync id, in one write transaction, then a local
    // change; nothing (no event) when no term has a sync id.
    QCoro::Task<void> recordDeletions(std::vector<WordIsar> terms) const;
    // The same for lists, on the given database; emits no event.
    static void recordListDeletions(isar::Isar& db, const std::vector<WordList>& lists);
    // The user's tombstones of terms (or lists), in the order written.
    QCoro::Task<std::vector<WordSyncTombstone>> tombstones(QString userId, bool isList) const;
};

// Inside the caller's write transaction: every term whose information link points to one
// of the ids is marked changed with content (one time for all) and written.
void markWordsShowingInformation(isar::Isar& db, const std::vector<std::int64_t>& informationIds);

class LessonsSyncRepository : public BaseRepository<FlashcardsSession> {
public:
    using BaseRepository::BaseRepository;
    // syncPending true, syncRejected false; the record's sessionUpdatedAt is its change time.
    static void markChanged(FlashcardsSession& session);
    // Inside the caller's write transaction: the stored syncId and remoteId win where set.
    static void keepSyncState(isar::Isar& db, std::vector<FlashcardsSession>& sessions);
};

}  // namespace tavirol
