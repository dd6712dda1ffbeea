// The explore screen: its two tabs, the catalogue rows, and the collection sheet with a
// selection.
#include "../../shared/repository_test_base.h"
#include "api/client_environment.h"
#include "core/navigation/app_navigation.h"
#include "explore_fakes.h"
#include "features/explore/explore_collections.h"
#include "services/i18n/i18n_service.h"
#include "shared/repositories/feature_reveal_repository.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/user_preference_service.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>

namespace tavirol {
namespace {

// The database holds what the feature reveal remembers.
class ExploreScreenTest : public test::RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        api = std::make_shared<test::ScriptedCatalogue>();
        CollectionCatalogResponse answer;
        const char* categories[][2] = {{"verbs", "verbs"}, {"food", "Food"}, {"travel", "Travel"},
                                       {"work", "Work"}, {"home", "Home"}};
        for (int i = 0; i < 10; ++i)
            answer.collections.push_back(test::exploreSummary(i + 1, categories[i % 5][0], categories[i % 5][1]));
        api->answers = {answer};
        dictionaryCollectionsApiPod.overrideWith(api);
        source = std::make_shared<test::PagedCollection>();
        source->perPage = 6;
        source->blankAt = {4};
        deck = std::make_shared<test::RecordingCollectionDeck>();
        deck->inDeck = {2};
        dictionaryWordsSourcePod.overrideWith(source);
        exploreCollectionDeckPod.overrideWith(deck);
    }
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }
    // The visible line `line` ("wordCardDefinition", "wordCardExample") of tile `index`, or null.
    static QQuickItem* tileLine(const test::ScreenHarness& h, int index, const char* line) {
        auto* tile = h.find(QStringLiteral("collection_word_%1").arg(index));
        if (!tile) return nullptr;
        for (auto* item : tile->findChildren<QQuickItem*>(QString::fromLatin1(line)))
            if (item->isVisible()) return item;
        return nullptr;
    }
    static QString tileText(const test::ScreenHarness& h, int index, const char* line) {
        auto* item = tileLine(h, index, line);
        return item ? item->property("lineText").toString() : QString();
    }
    std::shared_ptr<test::ScriptedCatalogue> api;
    std::shared_ptr<test::PagedCollection> source;
    std::shared_ptr<test::RecordingCollectionDeck> deck;
};

TEST_F(ExploreScreenTest, TheTabQueryPicksTheFirstTab) {
    const std::pair<const char*, int> cases[] = {{"publicDecks", 1}, {"catalog", 0}, {"", 0}};
    for (const auto& [tab, index] : cases) {
        test::ScreenHarness h;
        ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreScreen.qml"),
                                     {{"initialTab", QString::fromLatin1(tab)}}))
            << h.lastErrors().toStdString();
        auto* screen = h.find(QStringLiteral("exploreScreen"));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->property("currentTab").toInt(), index) << tab;
        ASSERT_TRUE(h.click(index == 0 ? QStringLiteral("explorePublicDecksTab") : QStringLiteral("exploreCatalogTab")));
        EXPECT_TRUE(h.waitFor([&] { return screen->property("currentTab").toInt() == 1 - index; })) << tab;
    }
}

TEST_F(ExploreScreenTest, TheDecksLabelPulsesOnlyWhileTheCatalogueShows) {
    featureRevealServicePod.overrideWith(std::make_shared<FeatureRevealService>(true, std::make_shared<FeatureRevealRepository>()));
    // Everything before the deck features is revealed: viewing a deck is the current one.
    for (auto code : {FeatureRevealCode::wordOfTheDay, FeatureRevealCode::exploreGroups, FeatureRevealCode::typeNecessaryWord,
                      FeatureRevealCode::listOfWords, FeatureRevealCode::manageWords, FeatureRevealCode::groupsSelection,
                      FeatureRevealCode::createStory, FeatureRevealCode::createList})
        test::runTask(featureRevealServicePod().revealFeature(code));
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreScreen.qml"))) << h.lastErrors().toStdString();
    const auto pulsing = [&](const char* name) {
        auto* wrapper = h.find(QString::fromLatin1(name));
        return wrapper && wrapper->property("pulsing").toBool();
    };
    ASSERT_TRUE(h.waitFor([&] { return pulsing("explorePublicDecksHighlight"); }));
    EXPECT_FALSE(pulsing("exploreCatalogHighlight"));
    ASSERT_TRUE(h.click(QStringLiteral("explorePublicDecksTab")));
    EXPECT_TRUE(h.waitFor([&] { return !pulsing("explorePublicDecksHighlight"); }));
    ASSERT_TRUE(h.click(QStringLiteral("exploreCatalogTab")));
    EXPECT_TRUE(h.waitFor([&] { return pulsing("explorePublicDecksHighlight"); }));
}

TEST_F(ExploreScreenTest, CatalogueRowsByCategory) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreScreen.qml"))) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("exploreCollectionTile_1")).size() == 1; }));
    EXPECT_EQ(h.text(QStringLiteral("tabScreenTitle")), t("explore_pages.explore.pageTitle"));
    EXPECT_EQ(h.text(QStringLiteral("exploreVocabBuilderButton")), t("explore.collections.vocabBuilder"));
    // rows 0 to 2 are built at once; 3 and 4 wait below the fold as probes
    const auto built = [&](int row) {
        const auto rows = h.findAll(QStringLiteral("exploreCollectionRow_%1").arg(row));
        return rows.size() == 1 && rows.first()->property("built").toBool();
    };
    for (int row : {0, 1, 2}) EXPECT_TRUE(built(row)) << row;
    EXPECT_FALSE(built(4)) << "row 4 waits below the fold";
    EXPECT_TRUE(h.findAll(QStringLiteral("exploreCollectionTile_5")).isEmpty());
    // scrolled to the end, it is built
    auto* scroll = h.find(QStringLiteral("exploreCollectionsScroll"));
    ASSERT_TRUE(scroll);
    scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    EXPECT_TRUE(h.waitFor([&] { return built(4); }));
    scroll->setProperty("contentY", 0);
    EXPECT_FALSE(h.find(QStringLiteral("exploreNoCollections")));
    h.waitForAnimations();
    // Row titles come in one 200 ms step after another for rows 1 and 2, at once for the
    // others; a row's tiles follow in steps of 150 ms from one step after their place (plus
    // the row's index for the first three rows). All of them end fully shown.
    const std::vector<std::pair<int, int>> entryIndexes{{0, 0}, {1, 1}, {2, 2}, {4, 0}};
    for (const auto& [rowIndex, entryIndex] : entryIndexes) {
        const auto rows = h.findAll(QStringLiteral("exploreCollectionRow_%1").arg(rowIndex));
        ASSERT_EQ(rows.size(), 1) << rowIndex;
        auto* title = rows.first()->findChild<QQuickItem*>(QStringLiteral("exploreCollectionRowTitle"));
        ASSERT_TRUE(title) << rowIndex;
        const auto titleEntrances = h.findObjects(QStringLiteral("exploreCollectionRowTitleEntrance"), rows.first());
        ASSERT_EQ(titleEntrances.size(), 1) << rowIndex;
        QObject* entrance = titleEntrances.first();
        EXPECT_EQ(entrance->property("delay").toInt(), 200 * entryIndex) << rowIndex;
        EXPECT_TRUE(h.waitFor([&] { return title->opacity() == 1.0; })) << rowIndex;
        std::vector<int> tileDelays;
        for (QObject* tile : h.findObjects(QStringLiteral("exploreCollectionTileEntrance"), rows.first()))
            tileDelays.push_back(tile->property("delay").toInt());
        std::sort(tileDelays.begin(), tileDelays.end());
        ASSERT_FALSE(tileDelays.empty()) << rowIndex;
        const int offset = rowIndex <= 2 ? rowIndex : 0;
        for (std::size_t p = 0; p < tileDelays.size(); ++p)
            EXPECT_EQ(tileDelays[p], 150 * (static_cast<int>(p) + offset + 1)) << rowIndex << " tile " << p;
    }
    h.savePng(QStringLiteral("explore_catalogue"));
}

TEST_F(ExploreScreenTest, CollectionSheetWithASelection) {
    DictionaryCollection collection;
    collection.id = QStringLiteral("7");
    collection.title = QStringLiteral("kitchen words");
    collection.description = QStringLiteral("Pots, pans and everything that cooks.");
    collection.totalItems = 6;
    // The tiles show the definition and example of the words' dictionary details.
    test::runTask(userPreferencesPod().setWordCardDetailShown(WordCardDetail::definition, true));
    test::runTask(userPreferencesPod().setWordCardDetailShown(WordCardDetail::example, true));
    // The model outlives the view that binds to it.
    auto owned = std::make_unique<ExploreCollectionViewModel>(collection, LanguagePair{});
    ExploreCollectionViewModel* model = owned.get();
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreCollectionModal.qml"),
                                 {{"model", QVariant::fromValue(static_cast<QObject*>(model))}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("collection_word_5")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("exploreCollectionTitle")), QStringLiteral("Kitchen words"));
    // without a picture of its own, the collection shows the deck cover
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("exploreCollectionFallback")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("exploreCollectionSelectAll")), t("explore.collection.selectAll"));
    EXPECT_FALSE(h.find(QStringLiteral("exploreCollectionFooter")));
    // the partial batch of six joins at once: there is a single page
    ASSERT_TRUE(h.waitFor([&] { return tileText(h, 0, "wordCardDefinition") == "meaning 1"; }));
    EXPECT_EQ(tileText(h, 0, "wordCardExample"), QStringLiteral("An example of palabra1"));
    EXPECT_EQ(tileLine(h, 1, "wordCardExample"), nullptr) << "sense 2 has no example shown";
    EXPECT_EQ(tileText(h, 1, "wordCardDefinition"), QStringLiteral("meaning 2"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_collection_sheet"));

    ASSERT_TRUE(h.click(QStringLiteral("exploreCollectionSelectAll")));
    // sense 2 is in the deck and sense 4 has no translation
    ASSERT_TRUE(h.waitFor([&] { return model->selectedCount() == 4; }));
    EXPECT_FALSE(model->isSelected(1));
    EXPECT_FALSE(model->isSelected(3));
    const auto stateOf = [&](int i) {
        return h.find(QStringLiteral("collection_word_%1").arg(i))->property("pickState").toString();
    };
    EXPECT_EQ(stateOf(0), QStringLiteral("picked"));
    EXPECT_EQ(stateOf(1), QStringLiteral("have"));
    EXPECT_EQ(stateOf(3), QStringLiteral("plain"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("exploreCollectionFooter")) != nullptr; }));
    EXPECT_EQ(h.find(QStringLiteral("exploreCollectionFooter"))->property("label").toString(),
              i18nServicePod().translatePlural(QStringLiteral("explore_pages.collection.actions.addSelected"), 4, {"4"}));
    h.savePng(QStringLiteral("explore_collection_selected"));

    // a tap on a picked tile takes its word out again
    ASSERT_TRUE(h.click(QStringLiteral("collection_word_0")));
    EXPECT_TRUE(h.waitFor([&] { return model->selectedCount() == 3 && !model->isSelected(0); }));

    // while the words are saved the footer shows a ring instead of its text
    deck->saveDelayMs = 300;
    const auto ringShown = [&] {
        auto* ring = h.find(QStringLiteral("exploreCollectionSaving"));
        return ring && ring->isVisible();
    };
    EXPECT_FALSE(ringShown());
    ASSERT_TRUE(h.click(QStringLiteral("exploreCollectionFooter")));
    ASSERT_TRUE(h.waitFor(ringShown));
    // the 20 px ring sits inside the button, in place of its text
    QQuickItem* ring = h.find(QStringLiteral("exploreCollectionSaving"));
    EXPECT_EQ(ring->width(), 20);
    EXPECT_EQ(h.find(QStringLiteral("exploreCollectionFooter"))->property("label").toString(), QString());
    bool inFooter = false;
    for (QQuickItem* p = ring; p; p = p->parentItem()) inFooter = inFooter || p == h.find(QStringLiteral("exploreCollectionFooter"));
    EXPECT_TRUE(inFooter);
    // then a check icon and "done"
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("exploreCollectionDoneCheck")) != nullptr; }));
    EXPECT_TRUE(h.waitFor([&] { return !ringShown() && deck->saved.size() == 3; }));
}

// While pages remain, select-all is disabled and holds a 14 px ring before its text; once
// the last page is in, it reads select-all again without the ring.
TEST_F(ExploreScreenTest, SelectAllShowsItsRingWhilePagesRemain) {
    DictionaryCollection collection;
    collection.id = QStringLiteral("7");
    collection.title = QStringLiteral("kitchen words");
    source->pages = 2;
    source->failing = {2};  // the second page waits for a retry
    auto owned = std::make_unique<ExploreCollectionViewModel>(collection, LanguagePair{});
    ExploreCollectionViewModel* model = owned.get();
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreCollectionModal.qml"),
                                 {{"model", QVariant::fromValue(static_cast<QObject*>(model))}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return model->loadMoreFailed(); }));
    auto* selectAll = h.find(QStringLiteral("exploreCollectionSelectAll"));
    ASSERT_TRUE(selectAll);
    const auto ring = [&]() -> QQuickItem* {
        for (auto* item : selectAll->findChildren<QQuickItem*>(QStringLiteral("buttonLeadingRing")))
            if (item->isVisible()) return item;
        return nullptr;
    };
    EXPECT_FALSE(selectAll->isEnabled());
    EXPECT_EQ(selectAll->property("text").toString(), t("explore.collection.loadingAllTerms"));
    ASSERT_TRUE(ring());
    EXPECT_EQ(ring()->width(), 14);
    EXPECT_EQ(ring()->height(), 14);
    h.savePng(QStringLiteral("explore_collection_loading_all"));
    source->failing.clear();
    model->retryNextPage();
    ASSERT_TRUE(h.waitFor([&] { return model->selectAllEnabled(); }));
    EXPECT_EQ(selectAll->property("text").toString(), t("explore.collection.selectAll"));
    EXPECT_FALSE(ring());
}

// The settings button of the sheet opens the word cards' display settings for words to add;
// a detail switched on there shows on the tiles at once.
TEST_F(ExploreScreenTest, TheSettingsButtonOpensTheDisplaySettingsForWordsToAdd) {
    DictionaryCollection collection;
    collection.id = QStringLiteral("7");
    collection.title = QStringLiteral("kitchen words");
    collection.totalItems = 6;
    uiTranslatorPod.overrideWith(i18nServicePod.get());  // as the host binds it: English texts
    appNavigationPod().setTransitionScale(0);
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    ExploreCollectionModal::openModal(collection);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("collection_word_5")) != nullptr; }));
    EXPECT_EQ(tileLine(h, 0, "wordCardDefinition"), nullptr);
    ASSERT_TRUE(h.click(QStringLiteral("exploreCollectionSettings")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("cardSetting_definition")) != nullptr; }));
    EXPECT_EQ(appNavigationPod().rootStackNames().last(), QStringLiteral("wordListSettings"));
    EXPECT_EQ(h.find(QStringLiteral("cardSetting_memoryBar")), nullptr) << "the settings for words to add";
    h.waitForAnimations();
    h.savePng(QStringLiteral("explore_collection_settings"));
    ASSERT_TRUE(h.click(QStringLiteral("cardSetting_definition")));
    ASSERT_TRUE(h.waitFor([&] {
        return WordListPreferencesX::shows(userPreferencesPod().state().wordListPreferences, WordCardDetail::definition);
    }));
    EXPECT_TRUE(h.waitFor([&] { return tileText(h, 0, "wordCardDefinition") == "meaning 1"; }));
}

}  // namespace
}  // namespace tavirol
