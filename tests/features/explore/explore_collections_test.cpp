// The catalogue tab: category titles, rows by category, and the one forced retry after an
// empty first answer.
#include "explore_fakes.h"
#include "features/explore/explore_collections.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Checks how catalogue data becomes titled rows, first by calling resolveCategoryTitle and
// buildRows directly on hand-made categories, then through a view model fed by a scripted API. The
// direct tests need no fixture. The view model takes its API from a pod, so the override and the
// scripted answers have to be in place before a model is constructed.
DictionaryCategory category(const QString& id, const QString& code, const QString& title) {
    DictionaryCategory c;
    c.id = id;
    c.code = code;
    c.titleEn = title;
    return c;
}

TEST(ExploreCollectionsTest, CategoryTitles) {
    struct Case {
        DictionaryCategory category;
        const char* title;
    };
    // A title that only repeats the code or the id, whatever its case, counts as missing, and the
    // key is turned into words instead: DAILY_LIFE against the code daily_life gives "Daily Life".
    // A title with wording of its own keeps its capitals.
    const Case cases[] = {
        {category("verbs", "verbs", "verbs"), "Verbs"},                     // the title repeats the code
        {category("daily-life", "", ""), "Daily Life"},                     // blank code: the id
        {category("daily-life", "  ", "Daily-Life"), "Daily Life"},        // the title repeats the id
        {category("daily-life", "daily_life", "Everyday things"), "Everyday things"},
        {category("food", "food", "  Food and drink "), "Food and drink"},  // trimmed
        {category("x", "daily_life", "DAILY_LIFE"), "Daily Life"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExploreCollections::resolveCategoryTitle(c.category, LocaleCode(QStringLiteral("en"))), c.title)
            << c.category.id.toStdString() << "/" << c.category.code.toStdString();
}

TEST(ExploreCollectionsTest, EmptyCategoriesGiveNoRowAndOthersKeepTheirPlace) {
    const std::vector<DictionaryCategory> categories{category("a", "a", "Animals"), category("b", "b", "Bodies"),
                                                     category("c", "c", "Colours"), category("d", "d", "Drinks")};
    const auto rows = ExploreCollections::buildRows(
        categories,
        [](const DictionaryCategory& c) {
            std::vector<DictionaryCollection> out;
            // Only "b" gets no collections; the others get one each, such as "a1".
            if (c.id != QStringLiteral("b")) out.push_back(DictionaryCollection{.id = c.id + QStringLiteral("1")});
            return out;
        },
        LocaleCode(QStringLiteral("en")));
    // Stops the test here on a wrong size, because the next lines index three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ((QStringList{rows[0].title, rows[1].title, rows[2].title}), (QStringList{"Animals", "Colours", "Drinks"}));
    // The index is the place in the input categories, not in the result: Colours is the second row
    // but keeps 2.
    EXPECT_EQ((std::vector<int>{rows[0].index, rows[1].index, rows[2].index}), (std::vector<int>{0, 2, 3}));
}

class ExploreCollectionsViewModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        api = std::make_shared<test::ScriptedCatalogue>();
        dictionaryCollectionsApiPod.overrideWith(api);
    }
    // Held here too, so that a test can script the answers and read the request count.
    std::shared_ptr<test::ScriptedCatalogue> api;
};

TEST_F(ExploreCollectionsViewModelTest, AnEmptyFirstAnswerIsAskedOnceMoreForced) {
    CollectionCatalogResponse full;
    full.collections = {test::exploreSummary(1, "verbs", "verbs"), test::exploreSummary(2, "food", "Food")};
    struct Case {
        std::vector<CollectionCatalogResponse> answers;
        int requests;
        int rows;
    };
    const Case cases[] = {
        {{CollectionCatalogResponse{}, full}, 2, 2},
        {{full}, 1, 2},
        {{CollectionCatalogResponse{}}, 2, 0},  // still empty: no third request
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole table, so each case repeats its steps after the reset,
        // with a new fake counting from zero.
        PodRegistry::resetAll();
        test::loadClosedLoopbackEnvironment();
        api = std::make_shared<test::ScriptedCatalogue>();
        // The fake repeats its last answer, so a single empty one serves both the first request
        // and the retry.
        api->answers = c.answers;
        dictionaryCollectionsApiPod.overrideWith(api);
        ExploreCollectionsViewModel model;
        // The fake counts a request before answering it, so the count alone could match while the
        // retry is still running.
        ASSERT_TRUE(test::waitUntil([&] { return !model.loading() && api->requests == c.requests; }));
        // nothing more is asked once the request is done
        ASSERT_TRUE(test::waitUntil([&] { return exploreCatalogRequestProvider(model.requestKey()).value.has_value(); }));
        EXPECT_EQ(api->requests, c.requests);
        EXPECT_EQ(static_cast<int>(model.rows().size()), c.rows);
        EXPECT_EQ(model.showEmpty(), c.rows == 0);
        // With no rows there is no first element to read.
        if (c.rows) EXPECT_EQ(model.rows()[0].title, QStringLiteral("Verbs"));
    }
}

}  // namespace
}  // namespace tavirol
