// The account operations on the real term store: the signed-in user's term ids, and their
// deletion as already deleted on the server (no sync tombstones, other users' terms kept).
#include "../../shared/term_store_test_base.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "shared/models/words_sync_records.h"

namespace tavirol::test {
namespace {

class LiveAccountOperationsTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
    }
    std::size_t tombstones() { return db().collection<WordSyncTombstone>().findAll().size(); }
    LearningCourse spanish;
};

TEST_F(LiveAccountOperationsTest, TheUsersTermsGoWithoutTombstonesOthersStay) {
    auto mine1 = storeTerm(spanish, "gato");
    auto mine2 = storeTerm(spanish, "perro");
    auto theirs = storeTerm(spanish, "casa", {}, {}, true, "u2");
    for (auto* w : {&mine1, &mine2}) {
        w->syncId = "sync-" + w->text;
        db().writeTxn([&] { db().collection<WordIsar>().put(*w); });
    }
    LiveAccountOperations ops;
    auto ids = runTask(ops.userTermIds());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{mine1.id, mine2.id}));

    runTask(ops.deleteTermsDeletedOnServer(ids));
    EXPECT_FALSE(db().collection<WordIsar>().get(mine1.id));
    EXPECT_FALSE(db().collection<WordIsar>().get(mine2.id));
    EXPECT_TRUE(db().collection<WordIsar>().get(theirs.id));
    EXPECT_EQ(tombstones(), 0u);
}

}  // namespace
}  // namespace tavirol::test
