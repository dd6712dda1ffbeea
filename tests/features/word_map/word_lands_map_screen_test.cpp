// The word-lands map on screen: its looks at three zoom levels, taps that fly to a region
// and open its sheet, search, adding a saved word to its list, the switch between the two
// maps, and the region sheet.
#include "features/word_map/widgets/word_lands_map_model.h"
#include "features/word_map/widgets/word_map_painter.h"
#include "features/word_map/widgets/word_map_view_model.h"
#include "services/firebase/remote_config.h"
#include "shared/models/word_isar.h"
#include "support/fake_remote_config_source.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"
#include "word_map_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Drives the word-lands map, the view that chooses between the two maps, and the region sheet
// through real QML scenes. This class replaces the app's actions: it writes down what the map asks
// for and answers at once from its own fields, so the tests can check sheets, opened words, lists,
// toasts and log events. The first fixture hands a ready map and progress straight to the model,
// and moves the camera or taps through the controller. The second works one layer up, with a fake
// remote setting and a fake map service behind a real repository.
class RecordingWordMapActions final : public WordMapActions {
public:
    std::vector<WordMapRegionSheetData> sheets;
    // What the region sheet returns when it closes. With false the sheet ends without asking for
    // the region's list.
    bool openListAnswer = false;
    std::vector<std::int64_t> openedWords;
    // Keyed by the collection id as text. Tests fill it themselves, and an id left out stands for
    // a list that is not available.
    std::map<QString, DictionaryCollection> catalogue;
    int catalogueLoads = 0;
    std::vector<QString> openedCollections;
    struct Added { QString list; WordListSource source; std::optional<QString> id; };
    std::vector<Added> added;
    // Events are flat strings such as "search:Rivers" or "word_map_region:1", so a test can
    // compare kind, content and order together.
    QStringList toasts, events;
    int eggs = 0;

    // Finishes without suspending, so to the model the sheet closes as soon as it has opened.
    QCoro::Task<bool> openRegionSheet(WordMapRegionSheetData data) override {
        sheets.push_back(data);
        const bool answer = openListAnswer;
        co_return answer;
    }
    // Keeps the sense id and ignores the callback, so opening a word here saves nothing; the list
    // test calls addToList on the model instead.
    void openWord(const WordMapWord& word, const LanguagePair&, std::function<void(const WordIsar&)>) override {
        openedWords.push_back(word.senseId);
    }
    std::optional<DictionaryCollection> collection(const QString& id) override {
        auto it = catalogue.find(id);
        if (it == catalogue.end()) return std::nullopt;
        return it->second;
    }
    // Counts the request but adds nothing to the catalogue, so a missing collection is still
    // missing after a load.
    QCoro::Task<void> loadCatalog(LanguagePair) override {
        ++catalogueLoads;
        co_return;
    }
    void openCollection(const DictionaryCollection& c) override { openedCollections.push_back(c.id); }
    QCoro::Task<void> addToList(WordIsar, QString listName, WordListSource source, std::optional<QString> id) override {
        added.push_back({listName, source, id});
        co_return;
    }
    void showInfoToast(const QString& key) override { toasts << key; }
    void logSearch(const QString& q) override { events << "search:" + q; }
    void logSearchResult(bool exact, const QString& result, const QString& q) override {
        // The flag prints as 1 or 0. The last two values go in together, so a percent sign in the
        // found word cannot be taken for a placeholder.
        events << QStringLiteral("result:%1:%2:%3").arg(exact).arg(result, q);
    }
    void logSelectContent(const QString& type, const QString& id) override { events << type + ":" + id; }
    void addEasterEgg() override { ++eggs; }
    QString collectionTitle(std::int64_t) override { return {}; }
};

class WordLandsMapScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        actions = std::make_shared<RecordingWordMapActions>();
        // The override must be in place before a scene is loaded, or the model could pick up other
        // actions.
        wordMapActionsPod.overrideWith(actions);
        map = std::make_shared<const WordMapData>(WordMapData::fromJson(test::wordLandsPictureAnswer()));
    }
    // Loads the lands map with the picture map; the user has every fifth word (every
    // second of them due).
    bool load(test::ScreenHarness& h) {
        if (!h.loadQml(R"(
import QtQuick
import Tavirol
Item {
    width: 390; height: 844
    WordLandsMap { anchors.fill: parent; introDurationMs: 0 }
}
)")) return false;
        QQuickItem* lands = h.find(QStringLiteral("wordLandsMap"));
        if (!lands) return false;
        // The model and the controller are taken from the loaded item, so each test calls load
        // before using either pointer.
        model = lands->property("model").value<WordLandsMapModel*>();
        controller = lands->property("controller").value<PanZoomController*>();
        if (!model || !controller) return false;
        model->setMap(map, LanguagePair::defaultPair());
        std::vector<WordMapTermSummary> terms;
        // Starts at 1 and steps by 5: 1, 6, 11 and so on, 87 terms in all, of which the even ones
        // are due.
        for (std::int64_t s = 1; s <= 432; s += 5) terms.push_back({s % 2 == 0, s, "", ""});
        // Repeats some senses of the loop above, such as 1, 6 and 11. The tap test still expects
        // 36 of 36, so a sense listed twice counts once.
        for (std::int64_t s = 1; s <= 36; ++s) terms.push_back({false, s, "", ""});  // Family complete
        // Progress is computed from the same map the model was given, as its counts belong to that
        // map's regions.
        model->setProgress(std::make_shared<const WordMapProgress>(WordMapProgress::compute(*map, terms)));
        // Waiting here keeps the opening flight from moving the camera after a later showAt.
        return h.waitFor([&] { return model->camera().scale > 1.7; });  // the opening flight (no time) is done
    }
    // Puts a map point in the middle of the view at the given scale. Points count from the centre
    // of the map, so the model's origin goes into the calculation.
    void showAt(test::ScreenHarness& h, QPointF mapPoint, double s) {
        // The size must match the Item in load, or the point would not land in the middle.
        const WordMapCamera c = WordMapViewRules::cameraFor(mapPoint, QSizeF(390, 844), s, model->origin());
        controller->setMatrix(panZoomMath::matrixOf(c.scale, c.translation));
        h.settle();
    }
    std::shared_ptr<RecordingWordMapActions> actions;
    WordMapDataRef map;
    WordLandsMapModel* model = nullptr;
    PanZoomController* controller = nullptr;
};

TEST_F(WordLandsMapScreenTest, ThreeZoomsShowLandsRegionsAndWords) {
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.find(QStringLiteral("universeMapSearchField"))->property("placeholderText").toString(),
              QStringLiteral("Find a word on the map"));

    // (scale, picture, word labels as tap targets?)
    const struct { double s; const char* picture; bool words; } cases[] = {
        {0.5, "word_lands_s05", false}, {1, "word_lands_s1", true}, {3, "word_lands_s3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // At scale 3 the view covers 130 by about 281 map units, so it is moved off the middle,
        // where the logo sits.
        showAt(h, c.s >= 3 ? QPointF(-300, -250) : QPointF(0, 0), c.s);
        // The label rectangles are read from the painter's cache, so a frame has to be drawn at
        // the new scale first.
        ASSERT_TRUE(h.waitForFrames(1));
        EXPECT_EQ(!model->cache().labelHits.empty(), c.words);
        h.savePng(QString::fromLatin1(c.picture));
    }
}

TEST_F(WordLandsMapScreenTest, TapsFlyToARegionOpenItsSheetAndAWordLabelOpensTheWord) {
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    // At 0.5 no word label takes taps, as the zoom test shows, so the tap goes to the region.
    showAt(h, {0, 0}, 0.5);
    const WordMapRegion& family = *model->shape()->data.regionById(1);
    // A scene point p appears at translation + scale * p. The region's centre is relative to the
    // map's middle, so the origin is added first; the 0.5 must equal the scale given to showAt.
    const QPointF onScreen = model->camera().translation + 0.5 * (model->origin() + QPointF(family.centerX, family.centerY));
    controller->pressAt(onScreen);
    controller->tapAt(onScreen);
    ASSERT_TRUE(h.waitFor([&] { return !actions->sheets.empty(); }));
    EXPECT_EQ(actions->sheets[0].regionName, "Family");
    EXPECT_EQ(actions->sheets[0].level, "A1");
    EXPECT_EQ(actions->sheets[0].landName, "People");
    // All 36 senses of this region were handed over in load, so it is complete.
    EXPECT_EQ(actions->sheets[0].progress, (WordMapRegionProgress{36, 36}));
    EXPECT_TRUE(actions->events.contains("word_map_region:1"));
    // The sheet may open while the camera is still moving, so the scale is read after the flight
    // has ended.
    ASSERT_TRUE(h.waitFor([&] { return !controller->flying(); }));
    EXPECT_NEAR(model->camera().scale, 1.6, 1e-5);  // the matrix holds floats
    EXPECT_EQ(model->selectedRegion(), std::nullopt);  // cleared when the sheet closed

    // At scale 3, the label of a word takes the tap.
    showAt(h, {-300, -250}, 3);
    ASSERT_TRUE(h.waitForFrames(1));
    ASSERT_FALSE(model->cache().labelHits.empty());
    // Copied rather than referenced, because the tap can cause a redraw that refills the cache.
    const auto [rect, sense] = model->cache().labelHits.back();
    controller->pressAt(rect.center());
    controller->tapAt(rect.center());
    ASSERT_TRUE(h.waitFor([&] { return !actions->openedWords.empty(); }));
    EXPECT_EQ(actions->openedWords.back(), sense);
    // The word stays selected after it has been opened, whereas the region's selection was
    // cleared.
    EXPECT_EQ(model->selectedWord(), sense);

    // The logo in the middle adds an easter egg and opens nothing.
    showAt(h, {0, 0}, 1);
    // Takes scene coordinates and goes straight to the model, so no screen position has to be
    // worked out.
    model->tapScene(model->origin());
    EXPECT_EQ(actions->eggs, 1);
}

TEST_F(WordLandsMapScreenTest, SearchSelectsAndFliesToTheWordAndReportsIt) {
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    // The spaces and the capital are deliberate: the query is logged trimmed as "Rivers" and still
    // matches "rivers" exactly.
    h.type(QStringLiteral(" Rivers "), QStringLiteral("universeMapSearchField"));
    QTest::keyClick(&h.view(), Qt::Key_Return);
    // Waits for both conditions, since the word can be selected before the camera arrives.
    ASSERT_TRUE(h.waitFor([&] { return model->selectedWord().has_value() && !controller->flying(); }));
    // The picture map has to contain "rivers", because the search result is dereferenced directly.
    const auto& word = *std::find_if(map->words().begin(), map->words().end(),
                                     [](const WordMapWord& w) { return w.text == "rivers"; });
    EXPECT_EQ(*model->selectedWord(), word.senseId);
    EXPECT_NEAR(model->camera().scale, 3, 1e-5);
    // Compares the first two events, so later ones may follow. The result holds the map's spelling
    // first and the typed one last.
    EXPECT_EQ(actions->events.mid(0, 2), QStringList({"search:Rivers", "result:1:rivers:Rivers"}));
    h.savePng(QStringLiteral("word_lands_search"));

    // Cleared so that the next comparison can cover the whole list.
    actions->events.clear();
    model->search(QStringLiteral("zebra"));
    EXPECT_EQ(actions->events, QStringList({"search:zebra", "result:0:Not found:zebra"}));
}

TEST_F(WordLandsMapScreenTest, ASavedWordGoesToItsCollectionsListOrHighlightedWords) {
    test::ScreenHarness h;
    ASSERT_TRUE(load(h)) << h.lastErrors().toStdString();
    DictionaryCollection jobs;
    // The model is asked with the number 3 and must look the collection up under the text "3".
    jobs.id = QStringLiteral("3");
    jobs.title = QStringLiteral("Jobs and work");
    actions->catalogue[jobs.id] = jobs;
    // Collection 3 is in the catalogue, so the word goes to a list with its title and id. 99 is
    // not, so the word falls back to the app's own list, without an id.
    test::runTask(model->addToList(3, WordIsar{}));
    test::runTask(model->addToList(99, WordIsar{}));
    ASSERT_EQ(actions->added.size(), 2u);
    EXPECT_EQ(actions->added[0].list, "Jobs and work");
    EXPECT_EQ(actions->added[0].source, WordListSource::collection);
    EXPECT_EQ(actions->added[0].id, QStringLiteral("3"));
    EXPECT_EQ(actions->added[1].list, "Highlighted words");
    EXPECT_EQ(actions->added[1].source, WordListSource::createdByApp);
    EXPECT_EQ(actions->added[1].id, std::nullopt);

    // Opening a region's list: the catalogue is loaded once more, then the toast.
    test::runTask(model->openList(*model->shape()->data.regionById(5)));
    // Region 5 is not in the catalogue and the fake load adds nothing, so the second load ends in
    // the toast.
    EXPECT_EQ(actions->catalogueLoads, 2);  // one when the map came, one for the missing list
    EXPECT_EQ(actions->toasts, QStringList{"word_map.region.list_unavailable"});
    // Region 3 is known from above, so its collection opens.
    test::runTask(model->openList(*model->shape()->data.regionById(3)));
    EXPECT_EQ(actions->openedCollections, std::vector<QString>{"3"});
}

class WordMapViewScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        arrange();
    }
    // Kept apart from SetUp because the table test runs it again for each row, after the registry
    // has been reset.
    void arrange() {
        test::loadClosedLoopbackEnvironment();
        remote = std::make_shared<test::FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(remote);
        api = std::make_shared<test::FakeWordMapApi>();
        // The repository gets its folder and its clock as functions; the clock is fixed, so stored
        // answers do not depend on when the test runs.
        repository = std::make_shared<WordMapRepository>(
            api, [this] { return tempPath() + "/support"; }, [] { return Instant::fromMillis(1'700'000'000'000); });
        wordMapRepositoryProvider.overrideWith(repository);
        wordMapActionsPod.overrideWith(std::make_shared<RecordingWordMapActions>());
    }
    std::shared_ptr<test::FakeRemoteConfigSource> remote;
    std::shared_ptr<test::FakeWordMapApi> api;
    std::shared_ptr<WordMapRepository> repository;
};

TEST_F(WordMapViewScreenTest, TheLandsShowOnlyWhenSwitchedOnAndThePairHasAMap) {
    // (remote text, map words?, backend fails?, shown map)
    const struct { const char* mode; bool words; bool fails; const char* shown; } cases[] = {
        {"off", true, false, "wordUniverseMap"},      {" EveryOne ", true, false, "wordLandsMap"},
        {"everyone", false, false, "wordUniverseMap"}, {"everyone", true, true, "wordUniverseMap"},
        {"", true, false, "wordUniverseMap"},  // testers only; this desktop is none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.words ? " words" : " empty") + (c.fails ? " failing" : ""));
        // The reset comes before arrange, which would otherwise lose its overrides. The folder is
        // removed as well, so that a map stored by an earlier row cannot stand in for the failing
        // backend.
        PodRegistry::resetAll();
        QDir(tempPath() + "/support").removeRecursively();
        arrange();
        // The setting and the answer are changed before the scene loads, since the view decides
        // from them.
        remote->values["word_map_lands"] = c.mode;
        if (!c.words) api->answer["words"] = Json::array();
        api->fail = c.fails;
        test::ScreenHarness h;
        ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
WordMapView { width: 390; height: 844; introDurationMs: 0 }
)")) << h.lastErrors().toStdString();
        ASSERT_TRUE(h.waitFor([&] { return h.find(QString::fromLatin1(c.shown)) != nullptr; }))
            << h.root()->findChild<WordMapViewModel*>()->mode().toStdString() << " " << api->calls;
        // Matters for the row without words: an empty map must not be written to disk. In the
        // other rows the condition is false whatever the file's state.
        EXPECT_FALSE(QFileInfo::exists(tempPath() + "/support/word_map/en-US__es-ES.json") && !c.words);
    }
}

class WordMapRegionSheetScreenTest : public test::TempDirTest {};

// The sheet is shown alone with its properties set in QML, so no map, model or progress is needed.
TEST_F(WordMapRegionSheetScreenTest, ShowsPlaceProgressAndTheNextStop) {
    test::ScreenHarness h(QSize(390, 360));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 360; color: Theme.colors.surface
    WordMapRegionSheet {
        width: 390
        isNextStop: true; landName: "People"; level: "A2"; regionName: "Family"
        known: 3; total: 20; status: "exploring"
    }
}
)")) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("wordMapRegionPlace")), QStringLiteral("A2 · People"));
    EXPECT_EQ(h.text(QStringLiteral("wordMapRegionName")), QStringLiteral("Family"));
    EXPECT_EQ(h.text(QStringLiteral("wordMapRegionCount")), QStringLiteral("3 of 20 words added"));
    ASSERT_NE(h.find(QStringLiteral("wordMapRegionNextStop")), nullptr);
    EXPECT_EQ(h.find(QStringLiteral("wordMapRegionStatus")), nullptr);  // nothing while exploring
    h.savePng(QStringLiteral("word_map_region_sheet"));

    QQuickItem* sheet = h.find(QStringLiteral("wordMapRegionSheet"));
    // Changes the live sheet, leaving the counts at 3 of 20: the closing sentence follows the
    // status and not the numbers.
    sheet->setProperty("status", QStringLiteral("complete"));
    sheet->setProperty("isNextStop", false);
    // Lets the bindings update before the texts are read again.
    h.settle();
    EXPECT_EQ(h.text(QStringLiteral("wordMapRegionStatus")), QStringLiteral("You have every word of this region."));
    EXPECT_EQ(h.find(QStringLiteral("wordMapRegionNextStop")), nullptr);
}

}  // namespace
}  // namespace tavirol
