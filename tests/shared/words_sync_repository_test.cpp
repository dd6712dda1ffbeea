#include "repository_test_base.h"
#include "shared/services/words_sync/words_sync_repository.h"

namespace tavirol::test {
namespace {

using WordsSyncRepositoryTest = RepositoryTest;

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
    EXPECT_EQ(terms[0].syncContentChangedAt, Instant::fromMillis(2000));
    EXPECT_TRUE(terms[0].syncPending);
    EXPECT_EQ(terms[1], fresh);

    // The same agreed history keeps the copy's own answers.
    WordIsar same = stored;
    same.repetitions = "10100";
    std::vector<WordIsar> one{same};
    db().writeTxn([&] { WordsSyncRepository::keepSyncState(db(), one); });
    EXPECT_EQ(one[0].repetitions, "10100");
}

TEST_F(WordsSyncRepositoryTest, StateIsOneRowPerUserStartingAtCursorZero) {
    WordsSyncRepository repo;
    const WordsSyncState fresh = run(repo.state("u1"));
    EXPECT_EQ(fresh, (WordsSyncState{.userId = "u1"}));

    WordsSyncState mine = fresh;
    mine.cursor = 40;
    mine.feedVersion = 3;
    mine.lastFullPullAt = Instant::fromMillis(1'700'000'123'456);
    mine.id = run(repo.saveState(mine));
    EXPECT_NE(mine.id, kUnsavedRecordId);
    EXPECT_EQ(run(repo.state("u1")), mine);
    EXPECT_EQ(run(repo.state("u2")), (WordsSyncState{.userId = "u2"}));

    // A second unsaved row of the same user (read before the first was saved) takes the
    // stored row's place instead of adding one.
    WordsSyncState late = fresh;
    late.cursor = 41;
    EXPECT_EQ(run(repo.saveState(late)), mine.id);
    EXPECT_EQ(db().collection<WordsSyncState>().count(), 1);
    EXPECT_EQ(run(repo.state("u1")).cursor, 41);
    EXPECT_FALSE(run(repo.state("u1")).feedVersion);
}

TEST_F(WordsSyncRepositoryTest, TombstonesOnlyForRecordsWithASyncId) {
    int events = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++events; });
    WordsSyncRepository repo;
    WordIsar never = WordIsar::create("u1");
    run(repo.recordDeletions({never}));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(run(repo.tombstones("u1", false)).empty());

    WordIsar synced = WordIsar::create("u1");
    synced.syncId = "s1";
    synced.remoteId = 5;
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
    const auto skip = db().writeTxn([&] { return WordsSyncRepository::keepListSyncState(db(), lists); });
    EXPECT_EQ(lists[0].wordListName, "Downloaded");
    EXPECT_EQ(lists[0].syncedMembers, std::vector<QString>{"a"});
    EXPECT_EQ(skip, std::set<std::int64_t>{99});
}

}  // namespace
}  // namespace tavirol::test
