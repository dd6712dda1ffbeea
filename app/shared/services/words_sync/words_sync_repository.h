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
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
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

// What an update function of WordsSyncRepository::updateLists asks for one list.
struct ListUpdate {
    // The list's synced terms become exactly the terms with these sync ids (local terms
    // not sent yet stay linked).
    std::optional<std::set<QString>> members;
    // The backend's members: the agreed and awaiting members are recomputed from them.
    std::optional<std::set<QString>> serverMembers;
    bool markSynced = true;  // false clears the agreed members
    // The name the backend agreed to; none: the list's name as stored now.
    std::optional<QString> agreedName;
    bool save = true;        // false writes nothing of the list

    static ListUpdate leave() {
        ListUpdate u;
        u.save = false;
        return u;
    }
    static ListUpdate write() { return ListUpdate(); }
};

class WordsSyncRepository : public BaseRepository<WordIsar> {
public:
    using BaseRepository::BaseRepository;

    static LocalChanges& localChanges() { return localChangesPod(); }
    static void notifyLocalChange() { localChangesPod().notify(); }

    // syncPending true, syncRejected false, syncChangedAt `now` (the clock's now when none)
    // and, with `content`, syncContentChangedAt too.
    static void markChanged(WordIsar& term, bool content = false, std::optional<Instant> now = std::nullopt);
    static void markListChanged(WordList& list, std::optional<Instant> now = std::nullopt);
    // The properties that markChanged (without content) and markListChanged set.
    static const std::vector<std::string>& changeMarkProperties();

    // Inside the caller's write transaction, before the terms are written: for each stored
    // term the stored sync identity and agreed state win, the later content-change time is
    // kept, and a history the sync engine agreed meanwhile becomes the base of the local
    // answers. Gives the ids of terms deleted meanwhile that had a sync id: they must not be
    // written, or a stale copy would bring a deleted term back.
    static std::set<std::int64_t> keepSyncState(isar::Isar& db, std::vector<WordIsar>& terms);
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
    // The same, oldest first, at most `limit`.
    QCoro::Task<std::vector<WordSyncTombstone>> tombstones(QString userId, int limit, bool lists) const;
    QCoro::Task<void> removeTombstones(std::vector<std::int64_t> ids) const;

    // ---- What waits to be sent: the user's records, not rejected, pending or never
    // confirmed, of a live course with a remote id. In id order, links loaded.
    QCoro::Task<std::vector<WordIsar>> pendingWords(QString userId, int limit) const;
    QCoro::Task<std::vector<WordList>> pendingLists(QString userId, int limit) const;
    // The sync ids of the list's linked terms (terms without one left out).
    QCoro::Task<std::set<QString>> listMembers(WordList list) const;
    QCoro::Task<bool> hasCoursesWaitingForServer(QString userId) const;
    // Terms waiting for their dictionary details, earliest next review first.
    QCoro::Task<std::vector<WordIsar>> wordsNeedingDetails(QString userId, int limit) const;

    // ---- Lookups: the first match in id order, links loaded.
    QCoro::Task<std::optional<WordIsar>> wordByRemoteId(QString userId, std::int64_t remoteId) const;
    // The sync id is compared in lower case.
    QCoro::Task<std::optional<WordIsar>> wordBySyncId(QString userId, QString syncId) const;
    // The ids of the user's terms that a page of backend terms names, in one read: for each
    // remote id and each sync id (in lower case) the term wordByRemoteId or wordBySyncId gives.
    struct TermMatches {
        std::map<std::int64_t, std::int64_t> byRemoteId;
        std::map<QString, std::int64_t> bySyncId;
    };
    QCoro::Task<TermMatches> termMatches(QString userId, std::set<std::int64_t> remoteIds,
                                         std::set<QString> syncIds) const;
    QCoro::Task<std::optional<WordIsar>> unsyncedWordBySense(QString userId, std::int64_t courseId,
                                                            std::int64_t senseId) const;
    // Trimmed text and translation, in any letter case; only terms without a sense.
    QCoro::Task<std::optional<WordIsar>> unsyncedWordByText(QString userId, std::int64_t courseId, QString text,
                                                           QString translation) const;
    QCoro::Task<std::optional<WordList>> listByRemoteId(QString userId, std::int64_t remoteId) const;
    QCoro::Task<std::optional<WordList>> listBySyncId(QString userId, QString syncId) const;
    QCoro::Task<std::optional<WordList>> unsyncedListByName(QString userId, std::int64_t courseId, QString name) const;
    QCoro::Task<std::optional<LearningCourse>> courseByRemoteId(QString userId, std::int64_t remoteId) const;
    // Whether any term, list or lesson record of the user holds a pair text with an empty
    // side ("_"): such records wait for the course of their backend record.
    QCoro::Task<bool> hasRecordsWithoutPair(QString userId) const;
    // Removes the user's courses of such a pair that never reached the backend and that no
    // record links to any more.
    QCoro::Task<void> removeCoursesWithoutPair(QString userId) const;

    // ---- Writes: each one write transaction; none emits the local-change signal.
    using WordUpdate = std::function<bool(WordIsar&)>;
    // Calls `update` on each of the user's terms among `ids` (information loaded) and
    // writes those it answered true for; gives every id found.
    QCoro::Task<std::set<std::int64_t>> updateWords(QString userId, std::vector<std::int64_t> ids,
                                                    WordUpdate update) const;
    // New terms with their information and course links.
    QCoro::Task<void> insertWords(std::vector<WordIsar> terms) const;
    // Marks the user's lists that hold any of the terms changed.
    QCoro::Task<void> markListsHolding(QString userId, std::set<std::int64_t> termIds) const;
    using ListUpdateFunction = std::function<ListUpdate(WordList&, const std::set<QString>&)>;
    QCoro::Task<std::set<std::int64_t>> updateLists(QString userId, std::vector<std::int64_t> ids,
                                                    ListUpdateFunction update) const;
    // New lists, each with the sync ids of its members (members not here yet await).
    QCoro::Task<void> insertLists(std::vector<std::pair<WordList, std::set<QString>>> lists) const;
    // Deleted on the backend: no tombstone; the terms stay.
    QCoro::Task<void> deleteListsFromServer(std::vector<std::int64_t> ids) const;
    // The source's terms join the target, which is marked changed; the source goes
    // without a tombstone. Nothing when either is missing or not the user's.
    QCoro::Task<void> mergeListInto(QString userId, std::int64_t sourceId, std::int64_t targetId) const;
    // Links awaited members whose terms arrived; they were agreed already, so the lists
    // are not marked changed.
    QCoro::Task<void> resolveAwaitingMembers(QString userId) const;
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

    struct Confirmation {
        std::int64_t remoteId = 0;
        Instant sentUpdatedAt;
        QString syncId;
    };

    // The user's records to send: not rejected, pending or never confirmed, with at least
    // one answer, of a live course with a remote id; oldest start first, course loaded.
    QCoro::Task<std::vector<FlashcardsSession>> pendingLessons(QString userId, int limit) const;
    // Stores new sync ids where a record has none; gives the id in force per record found.
    QCoro::Task<std::map<std::int64_t, QString>> assignSyncIds(std::map<std::int64_t, QString> ids) const;
    // Term id to sync id, for the terms that exist and have one.
    QCoro::Task<std::map<std::int64_t, QString>> wordSyncIds(std::vector<std::int64_t> termIds) const;
    QCoro::Task<std::map<QString, std::int64_t>> wordIdsBySyncId(QString userId, std::set<QString> syncIds) const;
    QCoro::Task<std::map<QString, FlashcardsSession>> lessonsBySyncId(QString userId, std::set<QString> syncIds) const;
    // Writes the records; the course link of a record that holds a course is saved with it.
    QCoro::Task<void> saveDownloaded(std::vector<FlashcardsSession> sessions) const;
    // Sets the remote and sync ids; clears the pending mark only when the record was not
    // saved again since it was sent.
    QCoro::Task<void> confirmLessons(std::map<std::int64_t, Confirmation> confirmations) const;
    // Marks refused records that were not saved again since they were sent.
    QCoro::Task<void> rejectLessons(std::map<std::int64_t, Instant> sentUpdatedAt) const;
    // The backend no longer knows these records: their remote ids are cleared and they stay
    // pending, to be sent again as new.
    QCoro::Task<void> forgetRemoteIds(std::set<std::int64_t> ids) const;
};

}  // namespace tavirol
