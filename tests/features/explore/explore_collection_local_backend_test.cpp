// The collection sheet's pages from the development backend: every page arrives without
// scrolling, and select-all waits for the last one.
#include "dev_backend/dev_backend_process.h"
#include "dev_backend/dictionary_fixture.h"
#include "features/explore/explore_collection_modal.h"
#include "services/firebase/remote_config.h"
#include "shared/services/collections/collection_notifier.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// A collection of three pages and a half.
class ExploreCollectionLocalBackendTest : public DevBackendProcessTest {
protected:
    // The order matters: the temporary directory has to exist before path() is used, and the
    // dictionary file and its argument must be ready before the backend starts.
    void SetUp() override {
        TempDirTest::SetUp();
        // 3 * 20 + 10 makes 70 words, so with pages of 20 the last page holds 10.
        writeDictionary(path("dictionary.sqlite"), numberedWordsFixture(3 * 20 + 10));
        extraArguments << "--dictionary" << path("dictionary.sqlite");
        startBackend();
    }
};

TEST_F(ExploreCollectionLocalBackendTest, EveryPageArrivesUnscrolled) {
    const LanguagePair pair = LanguagePair::defaultPair();
    // The catalogue is fetched first because the collection under test is taken from it.
    runTask(collectionProvider().fetchCatalogForPair(pair, true));
    ASSERT_FALSE(collectionProvider().collections().empty());
    const DictionaryCollection collection = collectionProvider().collections().front();
    ASSERT_GT(collection.totalItems, 2 * remoteConfigPod().getCollectionPageSize()) << "at least three pages";

    // Declared before the model, so it outlives the model whose signal writes to it.
    std::vector<bool> selectAllEnabled;
    ExploreCollectionViewModel model(collection, pair);
    QObject::connect(&model, &ExploreCollectionViewModel::changed, [&] {
        // Changes before the first words are skipped. Afterwards each one records the state of
        // select-all, giving a history and not just the end result.
        if (model.wordCount() > 0) selectAllEnabled.push_back(model.selectAllEnabled());
    });
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading() && !model.isLoadingMore(); }, 20000));
    EXPECT_FALSE(model.loadFailed());
    EXPECT_FALSE(model.loadMoreFailed());
    EXPECT_EQ(model.wordCount(), collection.totalItems);
    EXPECT_GE(model.page(), 3);
    ASSERT_FALSE(selectAllEnabled.empty());
    EXPECT_TRUE(selectAllEnabled.back());
    // One enabled entry, which is also the last one, means that every earlier change still had it
    // disabled.
    EXPECT_EQ(std::count(selectAllEnabled.begin(), selectAllEnabled.end(), true), 1) << "only once the last page is in";
}

}  // namespace
}  // namespace tavirol::test
