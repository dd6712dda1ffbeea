/*
 * Exercises the store operations of word, list and lesson sync by writing rows, calling a
 * repository and reading the rows back. The fixtures store records together with their links in
 * one transaction, on a course that already has a remote id, so a test changes just what makes its
 * record special. The cases cover which records are picked for sending, how a stale copy is merged
 * with the stored sync state, how backend changes are written, and how deletions are remembered as
 * tombstones. A shared counter of local change signals shows that writes coming from the backend
 * do not wake the sync again.
 */
#include "repository_test_base.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <sqlite3.h>

namespace tavirol::test {
namespace {

// The sync engine's store operations over a real database.
class WordsSyncStoreTest : public RepositoryTest {
protected:
    // The base class is set up first because storing the course needs its database. The counter is
    // connected last, so storing the course cannot raise it.
    void SetUp() override {
        RepositoryTest::SetUp();
        course = storeCourse("es_en", "u1", LearningCourseSyncStatus::synced, QString("17"));
        QObject::connect(&localChangesPod(), &LocalChanges::changed, [this] { ++localChangeEvents; });
    }

    // The sync id doubles as the wording, and "tr-" plus the id is the translation. An empty id
    // leaves the sync id unset, which stands for a term not sent so far. The edit runs last before
    // the write, so it can override anything, the user included, and the returned copy carries the
    // id of the stored row.
    WordIsar storeTerm(const QString& syncId, std::optional<LearningCourse> on, std::function<void(WordIsar&)> edit = {}) {
        WordIsar t = WordIsar::create("u1", {.course = on, .text = syncId});
        t.information = TermInformation::create("es", syncId, "tr-" + syncId, "en");
        if (!syncId.isEmpty()) t.syncId = syncId;
        if (edit) edit(t);
        db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), t); });
        return t;
    }
    // The members are linked as given, so they must be stored already. The list is tied to the
    // fixture's course and to u1 unless the edit changes that.
    WordList storeList(const QString& name, const std::vector<WordIsar>& members, std::function<void(WordList&)> edit = {}) {
        WordList l = WordList::create(name, {.course = course});
        l.userId = "u1";
        l.words = members;
        if (edit) edit(l);
        db().writeTxn([&] { WordListLinks::putWithLinks(db(), l); });
        return l;
    }
    // Reads the row again and then loads its links, which gives the members as stored and not as
    // the test's copy has them. The list must still exist, since the result of get is
    // dereferenced.
    WordList reload(const WordList& l) {
        WordList out = *db().collection<WordList>().get(l.id);
        WordListLinks::load(db(), out);
        return out;
    }
    // Gives sync ids, so a linked term without one does not appear here. Tests that care about
    // such a term also look at the number of linked words.
    std::set<QString> memberIds(const WordList& l) { return run(repo().listMembers(l)); }

    // Built after the database service is in place.
    static WordsSyncRepository repo() { return WordsSyncRepository(); }
    LearningCourse course;
    // Stays at 0 in tests whose writes stand for backend changes. A signal there would start
    // another sync for data that has just arrived.
    int localChangeEvents = 0;
};

using WordsSyncRepositoryTest = WordsSyncStoreTest;

// The local answers are what follows the base in the local history, and they are appended to the
// stored history without repeating an overlap. In the first row "1011" less "10" leaves "11",
// which added to "1010" gives "101011". In the second row the remaining "0" already ends "110", so
// nothing is added.
TEST_F(WordsSyncRepositoryTest, RebaseRepetitionsReappliesLocalAnswersOnce) {
    struct Case {
        const char* local;
        const char* base;
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"1011", "10", "1010", "101011"},  // no overlap: the local answers follow the stored ones
        {"10", "1", "110", "110"},         // the local answer already ends the stored history
        {"1", "1", "110", "110"},          // nothing was added locally
        {"1101", "11", "110", "1101"},     // the local history already holds the stored one
        {"1", "", "0", "01"},              // empty base
        {"21", "0", "11", "21"},           // the local history did not start from the base
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordsSyncRepository::rebaseRepetitions(c.local, c.base, c.stored), QString(c.expected))
            << c.local << " / " << c.base << " / " << c.stored;
    }
}

TEST_F(WordsSyncRepositoryTest, KeepSyncStateLetsTheStoredSyncIdentityWin) {
    WordIsar stored = WordIsar::create("u1");
    stored.repetitions = "1010";
    stored.syncedRepetitions = "1010";
    stored.syncId = "sync-1";
    stored.remoteId = 7;
    stored.syncedContentHash = 99;
    stored.needsDictionaryDetails = true;
    stored.syncContentChangedAt = Instant::fromMillis(2000);
    db().writeTxn([&] { db().collection<WordIsar>().put(stored); });

    // Saving this copy as it stands would lose the sync id, the remote id and the two answers
    // agreed since it was read. Its own answers are the "11" after "10", so they belong behind the
    // stored "1010".
    WordIsar mine = stored;  // an older copy: it started from "10"
    mine.repetitions = "1011";
    mine.syncedRepetitions = "10";
    mine.syncId.reset();
    mine.remoteId.reset();
    mine.syncContentChangedAt = Instant::fromMillis(1000);
    mine.syncPending = true;
    WordIsar fresh = WordIsar::create("u1");  // not stored yet: untouched
    fresh.repetitions = "1";
    std::vector<WordIsar> terms{mine, fresh};
    db().writeTxn([&] { WordsSyncRepository::keepSyncState(db(), terms); });

    EXPECT_EQ(terms[0].repetitions, "101011");
    EXPECT_EQ(terms[0].syncId, "sync-1");
    EXPECT_EQ(terms[0].remoteId, 7);
    EXPECT_EQ(terms[0].syncedRepetitions, "1010");
    EXPECT_EQ(terms[0].syncedContentHash, 99);
    EXPECT_TRUE(terms[0].needsDictionaryDetails);
    // The stored time 2000 is kept over the copy's 1000.
    EXPECT_EQ(terms[0].syncContentChangedAt, Instant::fromMillis(2000));
    // The pending flag comes from the copy, because its two answers still have to be sent.
    EXPECT_TRUE(terms[0].syncPending);
    EXPECT_EQ(terms[1], fresh);

    // The same agreed history keeps the copy's own answers.
    WordIsar same = stored;
    // Both sides agree on "1010", so no rebasing is due. It would even do harm: the added "0"
    // matches the end of the stored history, as in the second row of the table above, and would be
    // dropped as already known.
    same.repetitions = "10100";
    std::vector<WordIsar> one{same};
    db().writeTxn([&] { WordsSyncRepository::keepSyncState(db(), one); });
    EXPECT_EQ(one[0].repetitions, "10100");
}

TEST_F(WordsSyncRepositoryTest, StateIsOneRowPerUserStartingAtCursorZero) {
    WordsSyncRepository repo;
    const WordsSyncState fresh = run(repo.state("u1"));
    // A user without a row gets a default state that still has the unsaved id.
    EXPECT_EQ(fresh, (WordsSyncState{.userId = "u1"}));

    WordsSyncState mine = fresh;
    mine.cursor = 40;
    mine.feedVersion = 3;
    mine.lastFullPullAt = Instant::fromMillis(1'700'000'123'456);
    // The id comes back from the save and is put on the copy, as the comparison below covers the
    // whole record.
    mine.id = run(repo.saveState(mine));
    EXPECT_NE(mine.id, kUnsavedRecordId);
    EXPECT_EQ(run(repo.state("u1")), mine);
    EXPECT_EQ(run(repo.state("u2")), (WordsSyncState{.userId = "u2"}));

    // A second unsaved row of the same user (read before the first was saved) takes the
    // stored row's place instead of adding one.
    WordsSyncState late = fresh;
    late.cursor = 41;
    EXPECT_EQ(run(repo.saveState(late)), mine.id);
    // The state of u2 was read before this count, so reading alone stores no row.
    EXPECT_EQ(db().collection<WordsSyncState>().count(), 1);
    EXPECT_EQ(run(repo.state("u1")).cursor, 41);
    // The row is replaced as a whole: the late state had no feed version, so the stored 3 is gone
    // and not merged in.
    EXPECT_FALSE(run(repo.state("u1")).feedVersion);
}

TEST_F(WordsSyncRepositoryTest, TombstonesOnlyForRecordsWithASyncId) {
    int events = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++events; });
    WordsSyncRepository repo;
    // Without a sync id the deletion leaves no tombstone and sends no signal, as there is nothing
    // to pass on.
    WordIsar never = WordIsar::create("u1");
    run(repo.recordDeletions({never}));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(run(repo.tombstones("u1", false)).empty());

    WordIsar synced = WordIsar::create("u1");
    synced.syncId = "s1";
    synced.remoteId = 5;
    // A mixed batch gives one tombstone and one signal; the term without a sync id is passed over.
    run(repo.recordDeletions({synced, never}));
    EXPECT_EQ(events, 1);
    const auto stones = run(repo.tombstones("u1", false));
    ASSERT_EQ(stones.size(), 1u);
    EXPECT_EQ(stones[0].syncId, "s1");
    EXPECT_EQ(stones[0].remoteId, 5);

    // Lists with the same sync id are told apart; one call shares one deletion time.
    WordList a = WordList::create("A");
    a.userId = "u1";
    a.syncId = "s1";
    WordList b = a;
    b.syncId = "s2";
    clock->advanceSeconds(3);
    // Takes the database directly and, unlike recordDeletions, sends no signal, so the count is
    // still 1 below.
    WordsSyncRepository::recordListDeletions(db(), {a, b});
    const auto lists = run(repo.tombstones("u1", true));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].deletedAt, lists[1].deletedAt);
    EXPECT_EQ(run(repo.tombstones("u1", false)).size(), 1u);
    EXPECT_EQ(events, 1);
}

TEST_F(WordsSyncRepositoryTest, KeepListSyncStateKeepsTheStoredNameAndReportsListsDeletedMeanwhile) {
    WordList stored = WordList::create("Downloaded");
    stored.syncId = "l1";
    stored.syncedMembers = std::vector<QString>{"a"};
    db().writeTxn([&] { db().collection<WordList>().put(stored); });
    WordList mine = stored;
    mine.wordListName = "Old";
    mine.syncedMembers.reset();
    WordList gone = stored;
    gone.id = 99;
    WordList goneWithoutSync = gone;
    goneWithoutSync.id = 100;
    goneWithoutSync.syncId.reset();
    std::vector<WordList> lists{mine, gone, goneWithoutSync};
    // The result names lists that carry a sync id but have no row any more, so that a caller can
    // leave them out and not bring back a deleted list. Id 99 is such a list. Id 100 is missing
    // too, but without a sync id it is not reported.
    const auto skip = db().writeTxn([&] { return WordsSyncRepository::keepListSyncState(db(), lists); });
    EXPECT_EQ(lists[0].wordListName, "Downloaded");
    EXPECT_EQ(lists[0].syncedMembers, std::vector<QString>{"a"});
    EXPECT_EQ(skip, std::set<std::int64_t>{99});
}

TEST_F(WordsSyncRepositoryTest, PendingWordsAreTheUsersUnrejectedChangesOfKnownCourses) {
    // Terms on a course with no remote id, a blank one or a deletion time must not be picked,
    // whatever their own flags say.
    const auto noRemote = storeCourse("de_en", "u1");
    const auto blankRemote = storeCourse("fr_en", "u1", LearningCourseSyncStatus::synced, QString(""));
    auto deleted = storeCourse("it_en", "u1", LearningCourseSyncStatus::synced, QString("9"));
    deleted.deletedAt = Instant::fromMillis(1);
    db().writeTxn([&] { db().collection<LearningCourse>().put(deleted); });

    const auto fresh = storeTerm("a", course);  // never confirmed, not pending: included
    storeTerm("b", course, [](WordIsar& t) { t.remoteId = 1; });  // confirmed, not pending
    const auto pending = storeTerm("c", course, [](WordIsar& t) { t.remoteId = 2; t.syncPending = true; });
    // Rejection outweighs the pending flag, so this term is not offered again.
    storeTerm("d", course, [](WordIsar& t) { t.syncPending = true; t.syncRejected = true; });
    storeTerm("e", noRemote);
    storeTerm("f", blankRemote);
    storeTerm("g", deleted);
    storeTerm("h", std::nullopt);
    storeTerm("i", course, [](WordIsar& t) { t.userId = "u2"; });

    // Of the nine terms a and c remain: b is confirmed, d rejected, e, f and g are on unusable
    // courses, h has no course and i belongs to another user.
    const auto found = run(repo().pendingWords("u1", 200));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, fresh.id);
    EXPECT_EQ(found[1].id, pending.id);
    EXPECT_EQ(found[0].course->remoteId, "17");
    EXPECT_EQ(found[0].information->text, "a");
    EXPECT_EQ(run(repo().pendingWords("u1", 1)).size(), 1u);
    // Two of u1's courses have no usable remote id. u2 owns term i but none of these courses, so
    // the answer goes by the owner of the course.
    EXPECT_TRUE(run(repo().hasCoursesWaitingForServer("u1")));
    EXPECT_FALSE(run(repo().hasCoursesWaitingForServer("u2")));
}

TEST_F(WordsSyncRepositoryTest, WordsNeedingDetailsHaveASenseAndALiveCourseEarliestReviewFirst) {
    auto deleted = storeCourse("it_en", "u1", LearningCourseSyncStatus::synced, QString("9"));
    deleted.deletedAt = Instant::fromMillis(1);
    db().writeTxn([&] { db().collection<LearningCourse>().put(deleted); });
    // Returns an edit for storeTerm that makes a term wait for details, with the given sense and
    // next review time.
    const auto needs = [](std::int64_t sense, std::int64_t nextAt) {
        return [=](WordIsar& t) {
            t.needsDictionaryDetails = true;
            t.remoteSenseId = sense;
            t.nextRepetitionDate = Instant::fromMillis(nextAt);
        };
    };
    // Stored first but due later, so the expected order cannot come from the row ids.
    const auto later = storeTerm("a", course, needs(1, 3000));
    const auto sooner = storeTerm("b", course, needs(2, 1000));
    storeTerm("c", course, [](WordIsar& t) { t.needsDictionaryDetails = true; });  // no sense to read by
    storeTerm("d", course, [](WordIsar& t) { t.remoteSenseId = 4; });             // has its details
    // Due at 500, before the two expected terms, so it would come first if terms on deleted
    // courses were let through. The next term does the same for another user.
    storeTerm("e", deleted, needs(5, 500));
    storeTerm("f", course, [&](WordIsar& t) {
        needs(6, 500)(t);
        t.userId = "u2";
    });
    std::vector<std::int64_t> ids;
    for (const auto& t : run(repo().wordsNeedingDetails("u1", 10))) ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{sooner.id, later.id}));
    // The limit is applied after sorting: b is returned although a has the lower id.
    const auto first = run(repo().wordsNeedingDetails("u1", 1));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].information->text, "b");
}

// A data file from before the indexes of terms waiting to be sent or for their details:
// opening it builds them from the stored rows (rows older than the sync columns hold NULL
// there), and the queries give what they gave before.
TEST_F(WordsSyncRepositoryTest, AnOlderDataFileGetsTheWaitingIndexesFromItsStoredRows) {
    const auto fresh = storeTerm("a", course);
    storeTerm("b", course, [](WordIsar& t) { t.remoteId = 1; });
    const auto pending = storeTerm("c", course, [](WordIsar& t) { t.remoteId = 2; t.syncPending = true; });
    storeTerm("d", course, [](WordIsar& t) { t.syncPending = true; t.syncRejected = true; });
    const auto old = storeTerm("e", course);
    // Must be stored right after e, because the SQL below reaches it as old.id + 1.
    storeTerm("f", course, [](WordIsar& t) { t.remoteId = 3; });
    const auto details = storeTerm("g", course, [](WordIsar& t) {
        t.remoteId = 4;
        t.needsDictionaryDetails = true;
        t.remoteSenseId = 40;
    });
    const auto indexCount = [this] {
        isar::Statement st = db().prepare(
            "SELECT count(*) FROM sqlite_master WHERE name IN ('WordIsar_syncWaiting', 'WordIsar_detailsWaiting')");
        st.step();
        return sqlite3_column_int64(st.get(), 0);
    };
    ASSERT_EQ(indexCount(), 2);
    // Dropping both indexes and setting the flags to NULL on e and f imitates the older file. Of
    // the two, e has no remote id and must still be found, while f is confirmed and must stay out.
    const QString sql = QStringLiteral("DROP INDEX \"WordIsar_syncWaiting\"; DROP INDEX \"WordIsar_detailsWaiting\"; "
                                       "UPDATE \"WordIsar\" SET \"syncPending\" = NULL, \"syncRejected\" = NULL "
                                       "WHERE id IN (%1, %2)")
                            .arg(old.id)
                            .arg(old.id + 1);
    ASSERT_EQ(sqlite3_exec(db().raw(), sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);

    // The file is opened again, as the next start of the application does.
    ASSERT_TRUE(waitUntil([] { return logText().count("database stats:") == 1; }));
    // The pod and the fixture both refer to the service, so both let go of it before a second one
    // opens the same folder.
    isarServicePod.overrideWith(nullptr);
    service.reset();
    service = std::make_shared<IsarService>([folder = path("docs")] { return folder; });
    // The collections are set before init, which opens the file and builds the missing indexes for
    // them.
    service->setCollections(isarCollections());
    isarServicePod.overrideWith(service);
    run(service->init());
    // The line must appear a second time, since the one from the first opening is still in the
    // log.
    ASSERT_TRUE(waitUntil([] { return logText().count("database stats:") == 2; }));

    EXPECT_EQ(indexCount(), 2);
    std::vector<std::int64_t> ids;
    for (const auto& t : run(repo().pendingWords("u1", 200))) ids.push_back(t.id);
    // A NULL flag must not hide a row: e is listed like any other unconfirmed term, and d stays
    // out as rejected.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{fresh.id, pending.id, old.id}));
    const auto needing = run(repo().wordsNeedingDetails("u1", 100));
    ASSERT_EQ(needing.size(), 1u);
    EXPECT_EQ(needing[0].id, details.id);
}

TEST_F(WordsSyncRepositoryTest, LookupsMatchByIdsTextAndNameAsTheEngineDoes) {
    // Contains letters, so asking for it in upper case really tests that case is ignored.
    const QString uuid = "3f2a9c1e-0000-4000-8000-00000000abcd";
    const auto synced = storeTerm(uuid, course, [](WordIsar& t) { t.remoteId = 50; });
    const auto bySense = storeTerm("", course, [](WordIsar& t) { t.remoteSenseId = 7; });
    const auto byText = storeTerm("", course, [](WordIsar& t) {
        t.information = TermInformation::create("es", "Perro", "Dog", "en");
    });
    const auto confirmed = storeTerm("", course, [](WordIsar& t) {  // same wording, but already confirmed
        t.remoteId = 51;
        t.information = TermInformation::create("es", "perro", "dog", "en");
    });

    // Sync ids match regardless of case, but only within the given user.
    EXPECT_EQ(run(repo().wordBySyncId("u1", uuid.toUpper()))->id, synced.id);
    EXPECT_EQ(run(repo().wordBySyncId("u2", uuid)), std::nullopt);
    EXPECT_EQ(run(repo().wordByRemoteId("u1", 50))->information->text, uuid);
    EXPECT_EQ(run(repo().unsyncedWordBySense("u1", course.id, 7))->id, bySense.id);
    // Both texts are trimmed and compared without regard to case, so " perro " and "DOG " find
    // "Perro" and "Dog". The term with remote id 51 has the same wording but is confirmed, so it
    // is no candidate.
    EXPECT_EQ(run(repo().unsyncedWordByText("u1", course.id, " perro ", "DOG "))->id, byText.id);
    EXPECT_EQ(run(repo().unsyncedWordByText("u1", course.id + 100, "perro", "dog")), std::nullopt);
    EXPECT_EQ(run(repo().courseByRemoteId("u1", 17))->id, course.id);

    // A page's ids at once: what the single lookups give, the first term in id order for a
    // key two terms share, nothing of another user.
    const auto twin = storeTerm("twin", course, [](WordIsar& t) { t.remoteId = 50; });
    storeTerm("theirs", course, [](WordIsar& t) {
        t.userId = "u2";
        t.remoteId = 60;
    });
    // Keys without a match, such as 99, "none" and those of the other user's term, are simply
    // absent from the maps. The sync id is returned as stored, not in the upper case it was asked
    // with.
    const auto matches = run(repo().termMatches("u1", {50, 51, 60, 99}, {uuid.toUpper(), "twin", "theirs", "none"}));
    EXPECT_EQ(matches.byRemoteId, (std::map<std::int64_t, std::int64_t>{{50, synced.id}, {51, confirmed.id}}));
    EXPECT_EQ(matches.bySyncId, (std::map<QString, std::int64_t>{{uuid, synced.id}, {"twin", twin.id}}));

    storeList("Trips", {}, [](WordList& l) { l.remoteId = 3; l.syncId = "l-3"; });
    const auto local = storeList("Food", {});
    EXPECT_EQ(run(repo().unsyncedListByName("u1", course.id, "  fOOD "))->id, local.id);
    // Trips has the right name but also a remote id, so the search among unsynced lists passes it
    // by.
    EXPECT_EQ(run(repo().unsyncedListByName("u1", course.id, "trips")), std::nullopt);
    EXPECT_EQ(run(repo().listByRemoteId("u1", 3))->wordListName, "Trips");
    EXPECT_EQ(run(repo().listBySyncId("u1", "L-3"))->course->id, course.id);
}

TEST_F(WordsSyncRepositoryTest, UpdateWordsCallsOnlyForTheUsersTermsAndWritesWhatItChanged) {
    const auto mine = storeTerm("a", course);
    const auto theirs = storeTerm("b", course, [](WordIsar& t) { t.userId = "u2"; });
    std::vector<std::int64_t> seen;
    // The ids hold another user's term, a missing row and a repeat. The callback runs once, for
    // mine, and the result names the terms found even though returning false discards the new
    // repetitions.
    const auto untouched = run(repo().updateWords("u1", {mine.id, theirs.id, 9999, mine.id}, [&](WordIsar& t) {
        seen.push_back(t.id);
        t.repetitions = "111";
        return false;
    }));
    EXPECT_EQ(untouched, std::set<std::int64_t>{mine.id});
    EXPECT_EQ(seen, std::vector<std::int64_t>{mine.id});
    EXPECT_EQ(db().collection<WordIsar>().get(mine.id)->repetitions, "");

    run(repo().updateWords("u1", {mine.id}, [](WordIsar& t) {
        TermInformation info = *t.information;
        info.translation = "dog";
        t.information = info;
        t.remoteId = 8;
        return true;
    }));
    WordIsar stored = *db().collection<WordIsar>().get(mine.id);
    // The wording is read through the link, so it has to be loaded to see that the replaced
    // information was saved along with the row.
    WordIsarLinks::load(db(), stored);
    EXPECT_EQ(stored.remoteId, 8);
    EXPECT_EQ(stored.information->translation, "dog");
    EXPECT_TRUE(run(repo().updateWords("u1", {}, [](WordIsar&) { return true; })).empty());

    WordIsar downloaded = WordIsar::create("u1", {.course = course});
    downloaded.information = TermInformation::create("es", "gato", "cat", "en");
    downloaded.syncId = "new-1";
    run(repo().insertWords({downloaded}));
    const auto inserted = run(repo().wordBySyncId("u1", "new-1"));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->information->text, "gato");
    EXPECT_EQ(inserted->course->id, course.id);
    EXPECT_EQ(localChangeEvents, 0);  // backend changes wake no sync
}

TEST_F(WordsSyncRepositoryTest, UpdateListsReplacesSyncedMembersAndKeepsUnsentOnes) {
    const auto a = storeTerm("a", course);
    const auto b = storeTerm("b", course);
    // Has no sync id, so a backend list cannot mention it. An update must therefore keep it linked
    // instead of treating it as removed.
    const auto unsent = storeTerm("", course);
    struct Case {
        const char* what;
        ListUpdate update;
        std::set<QString> members;
        std::size_t linked;
        std::optional<std::vector<QString>> synced;
        std::optional<std::vector<QString>> awaiting;
    };
    // In the first row a is stored here and zz is not, so a is linked and agreed while zz is put
    // aside as awaiting. Two words are linked, a and the unsent one. Without markSynced the agreed
    // members become unset, which differs from the agreed but empty list of the second row.
    const std::vector<Case> cases{
        {"an unknown member links nothing and awaits",
         ListUpdate{.members = std::set<QString>{"a", "zz"}, .serverMembers = std::set<QString>{"a", "zz"}}, {"a"}, 2,
         std::vector<QString>{"a"}, std::vector<QString>{"zz"}},
        {"no members unlinks every synced term, keeps the unsent one",
         ListUpdate{.members = std::set<QString>{}, .serverMembers = std::set<QString>{}}, {}, 1, std::vector<QString>{},
         std::nullopt},
        {"not marked synced clears the agreed members",
         ListUpdate{.members = std::set<QString>{"a", "b"}, .serverMembers = std::set<QString>{"a", "b"}, .markSynced = false},
         {"a", "b"}, 3, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The agreed members start as x, which is in none of the expected results, so a value left
        // over from before would be noticed.
        const auto list = storeList("L", {a, b, unsent}, [](WordList& l) { l.syncedMembers = std::vector<QString>{"x"}; });
        // The callback sees the linked members by sync id, so the unsent term is missing from the
        // set it gets.
        const auto found = run(repo().updateLists("u1", {list.id}, [&](WordList&, const std::set<QString>& current) {
            EXPECT_EQ(current, (std::set<QString>{"a", "b"}));
            return c.update;
        }));
        EXPECT_EQ(found, std::set<std::int64_t>{list.id});
        const WordList stored = reload(list);
        EXPECT_EQ(memberIds(stored), c.members);
        EXPECT_EQ(stored.words.size(), c.linked);
        EXPECT_EQ(stored.syncedMembers, c.synced);
        EXPECT_EQ(stored.awaitingMembers, c.awaiting);
    }

    const auto left = storeList("Left", {a}, [](WordList& l) { l.syncedMembers = std::vector<QString>{"a"}; });
    // leave() also drops what the callback did to the list itself, so the new name is not stored.
    run(repo().updateLists("u1", {left.id}, [](WordList& l, const std::set<QString>&) {
        l.wordListName = "Changed";
        return ListUpdate::leave();
    }));
    EXPECT_EQ(reload(left).wordListName, "Left");
    EXPECT_EQ(localChangeEvents, 0);
}

TEST_F(WordsSyncRepositoryTest, AwaitedMembersAreLinkedWhenTheirTermsArrive) {
    const auto list = storeList("L", {}, [](WordList& l) {
        l.awaitingMembers = std::vector<QString>{"a", "b"};
        l.syncedMembers = std::vector<QString>{"c"};
    });
    storeTerm("a", course);
    // The member a now has a term, so it is linked and moves from the awaited to the agreed
    // members, while b goes on waiting. The list is not marked pending, because the backend
    // already counts a as a member.
    run(repo().resolveAwaitingMembers("u1"));
    const WordList stored = reload(list);
    EXPECT_EQ(memberIds(stored), std::set<QString>{"a"});
    EXPECT_EQ(stored.awaitingMembers, std::vector<QString>{"b"});
    EXPECT_EQ(stored.syncedMembers, (std::vector<QString>{"c", "a"}));
    EXPECT_FALSE(stored.syncPending);

    // Inserted lists start agreed, with the members that are not here awaiting.
    WordList downloaded = WordList::create("Down", {.course = course});
    downloaded.userId = "u1";
    downloaded.syncId = "l-9";
    run(repo().insertLists({{downloaded, {"a", "q"}}}));
    const auto inserted = run(repo().listBySyncId("u1", "l-9"));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->syncedMembers, std::vector<QString>{"a"});
    EXPECT_EQ(inserted->awaitingMembers, std::vector<QString>{"q"});
    EXPECT_EQ(inserted->syncedName, "Down");
    EXPECT_EQ(memberIds(*inserted), std::set<QString>{"a"});
}

TEST_F(WordsSyncRepositoryTest, MergeAndServerDeletionWriteNoTombstones) {
    const auto a = storeTerm("a", course);
    const auto b = storeTerm("b", course);
    const auto source = storeList("S", {a, b});
    const auto target = storeList("T", {a});
    const auto foreign = storeList("F", {b}, [](WordList& l) { l.userId = "u2"; });

    // The lists have different owners, so neither is touched: the target keeps its members and the
    // source its row.
    run(repo().mergeListInto("u1", foreign.id, target.id));  // another user's list: nothing
    EXPECT_EQ(memberIds(reload(target)), std::set<QString>{"a"});
    EXPECT_TRUE(db().collection<WordList>().get(foreign.id));

    run(repo().mergeListInto("u1", source.id, target.id));
    const WordList merged = reload(target);
    EXPECT_EQ(memberIds(merged), (std::set<QString>{"a", "b"}));
    // The target gained b by the merge, and the backend has to learn of it.
    EXPECT_TRUE(merged.syncPending);
    EXPECT_FALSE(db().collection<WordList>().get(source.id));

    // Holding b is not enough for the other user's list to be marked.
    run(repo().markListsHolding("u1", {b.id}));
    EXPECT_FALSE(reload(foreign).syncPending);  // another user's list

    // Removes the list but not its terms. No tombstone is written, since the deletion came from
    // the backend and need not be reported back.
    run(repo().deleteListsFromServer({target.id}));
    EXPECT_FALSE(db().collection<WordList>().get(target.id));
    EXPECT_TRUE(db().collection<WordIsar>().get(a.id));
    EXPECT_TRUE(run(repo().tombstones("u1", 50, true)).empty());
    EXPECT_EQ(localChangeEvents, 0);
}

TEST_F(WordsSyncRepositoryTest, TombstonesComeOldestFirstUpToTheLimitAndGo) {
    std::vector<WordIsar> terms;
    for (const char* s : {"a", "b", "c"}) {
        WordIsar t = WordIsar::create("u1");
        t.syncId = QString::fromLatin1(s);
        terms.push_back(t);
    }
    // The clock is not advanced, so a, b and c have to come back in the order in which they were
    // handed over.
    run(repo().recordDeletions(terms));
    const auto first = run(repo().tombstones("u1", 2, false));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].syncId, "a");
    // Tombstones are removed by their own row ids, not by sync id, which leaves c for the next
    // read.
    run(repo().removeTombstones({first[0].id, first[1].id}));
    const auto rest = run(repo().tombstones("u1", 200, false));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].syncId, "c");
}

TEST_F(WordsSyncRepositoryTest, AStaleCopyCannotBringBackATermDeletedMeanwhile) {
    const auto synced = storeTerm("a", course, [](WordIsar& t) { t.remoteId = 4; });
    const auto local = storeTerm("", course);
    storeTerm("kept", course);  // new rows take ids above the deleted ones
    // The rows are removed directly, behind the back of the copies the test still holds, as a sync
    // running in between would do.
    db().writeTxn([&] {
        db().collection<WordIsar>().remove(synced.id);
        db().collection<WordIsar>().remove(local.id);
    });
    WordsRepository words;
    run(words.save(synced));
    EXPECT_FALSE(db().collection<WordIsar>().get(synced.id));
    WordIsar fresh = WordIsar::create("u1", {.course = course});
    // The result has one id per term in the order given, even for the one that was not written, so
    // a caller can still match ids to terms by position.
    const auto ids = run(words.saveList({synced, fresh}));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], synced.id);
    EXPECT_FALSE(db().collection<WordIsar>().get(synced.id));
    EXPECT_TRUE(db().collection<WordIsar>().get(ids[1]));
    // A term never synced has no copy elsewhere to protect: its save writes it as before.
    run(words.save(local));
    EXPECT_TRUE(db().collection<WordIsar>().get(local.id));
}

class LessonsSyncRepositoryTest : public WordsSyncStoreTest {
protected:
    // Starts from a pending lesson with one answer, which would be sent as it is, so an edit
    // states just what differs.
    FlashcardsSession storeLesson(std::function<void(FlashcardsSession&)> edit) {
        FlashcardsSession s = FlashcardsSession::create("es_en", {.course = course});
        s.userId = "u1";
        s.wordStats = {WordFlashcardsSessionStats{.wasRemembered = true, .wordIsarId = 1}};
        s.syncPending = true;
        edit(s);
        // The row is put first because the link needs its id. A lesson without a course is stored
        // without a link.
        db().writeTxn([&] {
            auto sessions = db().collection<FlashcardsSession>();
            sessions.put(s);
            if (s.course) sessions.setLink(s.id, "course", s.course->id);
        });
        return s;
    }
    static LessonsSyncRepository lessons() { return LessonsSyncRepository(); }
};

TEST_F(LessonsSyncRepositoryTest, PendingLessonsHoldAnswersAndComeOldestFirst) {
    const auto later = storeLesson([](FlashcardsSession& s) { s.sessionStartedAt = Instant::fromMillis(200); });
    const auto earlier = storeLesson([](FlashcardsSession& s) {
        s.sessionStartedAt = Instant::fromMillis(100);
        s.syncPending = false;  // never confirmed: still sent
    });
    // This lesson and the next three are left out in turn for having no answers, being rejected,
    // being confirmed with nothing new, and belonging to a course without a remote id.
    storeLesson([](FlashcardsSession& s) { s.wordStats.clear(); });
    storeLesson([](FlashcardsSession& s) { s.syncRejected = true; });
    storeLesson([](FlashcardsSession& s) { s.remoteId = 3; s.syncPending = false; });
    storeLesson([&](FlashcardsSession& s) { s.course = storeCourse("de_en", "u1"); });
    const auto found = run(lessons().pendingLessons("u1", 100));
    ASSERT_EQ(found.size(), 2u);
    // Started at 100 but stored second, so the order follows the start time and not the row id.
    EXPECT_EQ(found[0].id, earlier.id);
    EXPECT_EQ(found[1].id, later.id);
    EXPECT_EQ(found[0].course->remoteId, "17");
}

TEST_F(LessonsSyncRepositoryTest, ConfirmationsOnlyClearWhatWasSent) {
    auto saved = storeLesson([](FlashcardsSession& s) { s.sessionUpdatedAt = Instant::fromMillis(10); });
    auto again = storeLesson([](FlashcardsSession& s) {
        s.sessionUpdatedAt = Instant::fromMillis(20);
        s.syncId = "kept";
    });
    // A lesson that has a sync id keeps it: "other" is refused and "kept" returned, so the caller
    // must use the returned ids. The unknown row 9999 is passed over.
    EXPECT_EQ(run(lessons().assignSyncIds({{saved.id, "s-1"}, {again.id, "other"}, {9999, "x"}})),
              (std::map<std::int64_t, QString>{{saved.id, "s-1"}, {again.id, "kept"}}));

    // `again` was saved once more after it was sent at 15.
    run(lessons().confirmLessons({{saved.id, {7, Instant::fromMillis(10), "s-1"}},
                                {again.id, {8, Instant::fromMillis(15), "kept"}},
                                {9999, {9, Instant::fromMillis(1), "gone"}}}));
    const auto s1 = *db().collection<FlashcardsSession>().get(saved.id);
    EXPECT_EQ(s1.remoteId, 7);
    EXPECT_EQ(s1.syncPending, false);
    const auto s2 = *db().collection<FlashcardsSession>().get(again.id);
    EXPECT_EQ(s2.remoteId, 8);
    // The remote id is taken over, but the save at 20 came after the version sent at 15, so the
    // lesson must stay pending or its latest state would not be sent.
    EXPECT_EQ(s2.syncPending, true);

    // A rejection is bound to the version sent in the same way: the one for 15 is ignored, and the
    // one for 20 counts.
    run(lessons().rejectLessons({{again.id, Instant::fromMillis(15)}}));
    EXPECT_NE(db().collection<FlashcardsSession>().get(again.id)->syncRejected, true);
    run(lessons().rejectLessons({{again.id, Instant::fromMillis(20)}}));
    EXPECT_EQ(db().collection<FlashcardsSession>().get(again.id)->syncRejected, true);

    const auto t = storeTerm("sync-a", course);
    storeTerm("", course);
    // A repeated id gives one entry and an unknown row gives none.
    EXPECT_EQ(run(lessons().wordSyncIds({t.id, t.id, 9999})), (std::map<std::int64_t, QString>{{t.id, "sync-a"}}));
    EXPECT_EQ(run(lessons().wordIdsBySyncId("u1", {"sync-a", "nope"})), (std::map<QString, std::int64_t>{{"sync-a", t.id}}));
    EXPECT_EQ(run(lessons().lessonsBySyncId("u1", {"kept"})).at("kept").id, again.id);
    EXPECT_TRUE(run(lessons().lessonsBySyncId("u2", {"kept"})).empty());

    FlashcardsSession downloaded = FlashcardsSession::create("es_en", {.course = course});
    downloaded.userId = "u1";
    downloaded.syncId = "down";
    run(lessons().saveDownloaded({downloaded}));
    const auto stored = run(lessons().lessonsBySyncId("u1", {"down"})).at("down");
    // The course link has to be saved with the row, so it is read from the database and not from
    // the copy.
    EXPECT_EQ(db().collection<FlashcardsSession>().loadLink<LearningCourse>(stored.id, "course")->id, course.id);
}

}  // namespace
}  // namespace tavirol::test
