// The universe map's state and view: words with their texts from the local dictionaries,
// the opening flight, taps that zoom in or open a word's sheet, the logo's easter egg, the
// search flight, the language switch, and a coordinates file that cannot be read.
#include "features/universe_map/widgets/word_universe_map.h"

#include "base/time/clock.h"
#include "features/easter_eggs/easter_eggs_view_model.h"
#include "shared/components/open_term_view_sheet.h"
#include "shared/utils/csv_reader.h"
#include "support/build_paths.h"
#include "support/log_text.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// The Spanish course of the desktop's own dictionaries (English keys, Spanish translations).
class FakeUniverseMapSources final : public UniverseMapSources {
public:
    // The Spanish file is read first because each English row then looks up its translation by the
    // key in column 0. The English file decides which terms exist: a key found only in the Spanish
    // file never reaches `rows`.
    FakeUniverseMapSources() {
        pair.originLanguage = LocaleCode(QStringLiteral("es"));
        pair.translationLanguage = LocaleCode(QStringLiteral("en"));
        const QString folder = test::sourceDir() + QStringLiteral("/host/assets/storage/dictionaries_v2/word_dictionaries/");
        QHash<QString, QString> spanish;
        // A repeated key keeps its last text, since inserting into a QHash replaces the earlier
        // value.
        for (const QStringList& row : readCsv(folder + QStringLiteral("es.csv")))
            if (row.size() >= 2) spanish.insert(row[0], row[1]);
        for (const QStringList& row : readCsv(folder + QStringLiteral("en.csv"))) {
            // Column 1 is read below, so a shorter row has to be passed over before that access.
            if (row.size() < 2) continue;
            // A key without a Spanish row still gets a term: `value()` then gives an empty string
            // for "es" instead of leaving the term out.
            rows.insert(row[0], std::make_shared<DictionaryTerm>(
                                    row[0], row[1], QHash<QString, QString>{{QStringLiteral("es"), spanish.value(row[0])}}));
        }
    }
    LanguagePair currentPair() const override { return pair; }
    // An unknown key gives a null reference, which is what `value()` default-constructs.
    DictionaryTermRef rowByKey(const QString& key) const override { return rows.value(key); }

    // Public because RecordingSheetSources hands out this same pair, so the map and the sheet
    // agree on the course.
    LanguagePair pair;
    QHash<QString, DictionaryTermRef> rows;

private:
    // Gives the data rows without the header. A file that cannot be opened gives no rows and no
    // error here; the tests notice it when they find no word such as "casa".
    static std::vector<QStringList> readCsv(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        std::vector<QStringList> all = readCsvRows(f.readAll());
        // Erasing `begin()` of an empty vector is undefined, hence the check for a file without
        // any row.
        if (!all.empty()) all.erase(all.begin());
        return all;
    }
};

// Each way of opening a sheet leaves its own prefix, so an expected "row house_noun" proves both
// which word was opened and that it went through the dictionary term, not through a saved term or
// bare text.
class RecordingSheets final : public TermSheetPresenter {
public:
    void openInformationSheet(QObject*, const WordIsar& term, const TermInformation&, OnSuccessAddition) override {
        opened << QStringLiteral("term ") + term.text;
    }
    void openSheetForDictionaryTerm(QObject*, const LanguagePair&, OnSuccessAddition, const DictionaryTerm& row) override {
        opened << QStringLiteral("row ") + row.key();
    }
    void openSheet(QObject*, OnSuccessAddition, const QString& text) override { opened << QStringLiteral("text ") + text; }
    QStringList opened;
};

// Both lookups of a saved term find nothing, so a tapped word can only be shown from its
// dictionary row or its text. The text lookup is also recorded, which shows in which language the
// map asked.
class RecordingSheetSources final : public TermSheetSources {
public:
    explicit RecordingSheetSources(std::shared_ptr<FakeUniverseMapSources> map) : map_(std::move(map)) {}
    LanguagePair currentLanguagePair() override { return map_->pair; }
    QCoro::Task<std::optional<WordIsar>> getTerm(qint64) override { co_return std::nullopt; }
    QCoro::Task<std::optional<WordIsar>> getTermByText(LanguagePair, QString text) override {
        searched << text;
        co_return std::nullopt;
    }
    // Answered from the map's own rows, so a key taken from a word on the map leads to the same
    // term in the sheet.
    DictionaryTermRef getWordById(const QString& key) override { return map_->rowByKey(key); }
    QStringList searched;

private:
    std::shared_ptr<FakeUniverseMapSources> map_;
};

class WordUniverseMapStateTest : public test::TempDirTest {
protected:
    // The overrides are in place before a test builds its WordUniverseMapState, so the state and
    // the sheets it opens meet these fakes. The two sources share one FakeUniverseMapSources; a
    // second one would have to be kept in step by hand.
    void SetUp() override {
        TempDirTest::SetUp();
        sources = std::make_shared<FakeUniverseMapSources>();
        universeMapSourcesPod.overrideWith(sources);
        sheets = std::make_shared<RecordingSheets>();
        termSheetPresenterPod.overrideWith(sheets);
        sheetSources = std::make_shared<RecordingSheetSources>(sources);
        termSheetSourcesPod.overrideWith(sheetSources);
    }

    std::shared_ptr<FakeUniverseMapSources> sources;
    std::shared_ptr<RecordingSheets> sheets;
    std::shared_ptr<RecordingSheetSources> sheetSources;
};

// Exact, case-sensitive search for the first word with this text, or null. The pointer goes into
// the state's own list, so it must not be used after the words have been replaced, for instance
// across a wait or a language switch.
const UniverseMapTerm* wordShowing(const WordUniverseMapState& state, const QString& text) {
    for (const UniverseMapTerm& w : state.words())
        if (w.text == text) return &w;
    return nullptr;
}

class WordUniverseMapTapsTest : public WordUniverseMapStateTest {
protected:
    // The clock is replaced before the state is built and the size is set before `mount()`. With
    // 390 by 844 the middle of the viewport is (195, 422), the point the tests below pass to
    // `matrixOf` and expect a found word at.
    void SetUp() override {
        WordUniverseMapStateTest::SetUp();
        // Time stands still until `tap` advances it, so how long a press was held does not depend
        // on the speed of the machine.
        clock = std::make_shared<ManualClock>(Instant::fromMillis(1'000'000));
        clockPod.overrideWith(clock);
        state = std::make_unique<WordUniverseMapState>();
        state->controller()->setViewportWidth(390);
        state->controller()->setViewportHeight(844);
        state->mount();
    }
    // A press held `heldMs` and released `moved` points further.
    void tap(QPointF at, qint64 heldMs = 150, QPointF moved = {}) {
        // The hold is the clock's advance between press and release: the default 150 ms becomes
        // 150,000 microseconds. `moved` shifts the release alone, so a drag starts at `at` and
        // ends at `at + moved`.
        state->controller()->pressAt(at);
        clock->advanceMicros(heldMs * Instant::kMicrosPerMilli);
        state->controller()->tapAt(at + moved);
    }
    bool waitLanded() {
        // Runs the event loop while it waits, which the flight needs to progress. False means the
        // flight was still going after 20 seconds.
        return QTest::qWaitFor([&] { return !state->controller()->flying(); }, 20000);
    }

    // Declared before `state`, so it is destroyed after it; members go in reverse order.
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<WordUniverseMapState> state;
};

TEST_F(WordUniverseMapTapsTest, WordsShowTheirTextsInTheLearnedLanguage) {
    ASSERT_TRUE(state->hasWords());
    // The logo's word stands first in the list, ahead of the dictionary's words.
    EXPECT_EQ(state->words().front().text, QStringLiteral("tavirol"));
    ASSERT_NE(wordShowing(*state, QStringLiteral("casa")), nullptr);
    // The key ties the shown text to its dictionary row: "casa" comes from the Spanish file, while
    // the key is shared with "house" in the English one.
    EXPECT_EQ(wordShowing(*state, QStringLiteral("casa"))->dictionaryKey, QStringLiteral("house_noun"));
    EXPECT_EQ(state->mapLanguageCode(), QStringLiteral("es"));

    // One toggle goes from the learned language to the other language of the pair, a second one
    // comes back. The words are looked up afresh each time because their texts change with the
    // language.
    state->toggleMapLocale();
    EXPECT_EQ(state->mapLanguageCode(), QStringLiteral("en"));
    ASSERT_NE(wordShowing(*state, QStringLiteral("house")), nullptr);
    state->toggleMapLocale();
    EXPECT_NE(wordShowing(*state, QStringLiteral("casa")), nullptr);
}

TEST_F(WordUniverseMapTapsTest, FarTapsZoomInAboutThePoint) {
    PanZoomController& c = *state->controller();
    // Both starting scales double: 0.5 goes to 1.0 and 0.7 to 1.4. The second pair shows that the
    // target is relative to the current scale, not one fixed value.
    for (const auto& [from, to] : {std::pair{0.5, 1.0}, std::pair{0.7, 1.4}}) {
        SCOPED_TRACE(from);
        c.setMatrix(panZoomMath::matrixOf(from, {195, 422}));
        const QPointF at(100, 300);
        // Has to be read before the tap, while the old matrix still applies. The checks after
        // landing map this content point back and expect it at `at` again, which is off the
        // centre, so a zoom about the middle would be noticed.
        const QPointF under = c.toContent(at);
        tap(at);
        // The flight has begun when the tap returns. Without this check `waitLanded` would also
        // succeed if no flight had ever started.
        EXPECT_TRUE(c.flying());
        ASSERT_TRUE(waitLanded());
        EXPECT_NEAR(c.scale(), to, 1e-5);
        EXPECT_NEAR(c.toViewport(under).x(), at.x(), 1e-2);
        EXPECT_NEAR(c.toViewport(under).y(), at.y(), 1e-2);
    }
    // At these scales a tap zooms and opens no sheet, whatever word lies near it.
    EXPECT_TRUE(sheets->opened.isEmpty());
}

TEST_F(WordUniverseMapTapsTest, NearTapsOpenTheWordUnderThem) {
    PanZoomController& c = *state->controller();
    c.setMatrix(panZoomMath::matrixOf(1, {195, 422}));
    const UniverseMapTerm* house = wordShowing(*state, QStringLiteral("casa"));
    ASSERT_NE(house, nullptr);
    // Worked out once for all the cases, which holds because none of these taps may move the map;
    // the check on `flying()` after the loop confirms it.
    const QPointF onScreen = c.toViewport({house->x, house->y});

    struct Case {
        const char* name;
        QPointF offset;
        qint64 heldMs;
        QPointF moved;
        bool opens;
    };
    // The distance is judged on each axis by itself: (8, 8) is about 11.3 points away in a
    // straight line and opens, while (10, 0) is nearer and does not. The last case presses 3
    // points left of the word and releases 3 points right of it, so both ends stay close and the 6
    // points of movement are what is tried.
    const Case cases[] = {
        {"8 right and 8 below", {8, 8}, 150, {}, true},
        {"10 away on one axis", {10, 0}, 150, {}, false},
        {"released after 99 ms", {0, 0}, 99, {}, false},
        {"moved 11 points", {0, 0}, 150, {11, 0}, false},
        {"moved 6 points", {-3, 0}, 150, {6, 0}, true},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(c2.name);
        sheets->opened.clear();
        tap(onScreen + c2.offset, c2.heldMs, c2.moved);
        // Opening goes through asynchronous lookups, so a case that opens has to wait for its
        // sheet. A case that opens nothing meets the condition at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c2.opens || !sheets->opened.isEmpty(); }, 20000));
        // Comparing the whole list also catches a word that was opened twice.
        EXPECT_EQ(sheets->opened, c2.opens ? QStringList{QStringLiteral("row house_noun")} : QStringList{});
    }
    EXPECT_FALSE(c.flying());

    // After the switch the sheet is asked for the English text.
    state->toggleMapLocale();
    // The earlier cases have already searched for the Spanish text, so the list starts afresh to
    // leave just the request made after the switch.
    sheetSources->searched.clear();
    sheets->opened.clear();
    tap(onScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheets->opened.isEmpty(); }, 20000));
    EXPECT_EQ(sheetSources->searched, QStringList{QStringLiteral("house")});
}

TEST_F(WordUniverseMapTapsTest, TheLogoQueuesAnEasterEggAndOpensNothing) {
    PanZoomController& c = *state->controller();
    // At scale 2 an ordinary word would open its sheet, so the result comes from the place tapped
    // and not from a tap that is too far away.
    c.setMatrix(panZoomMath::matrixOf(2, {195, 422}));
    // Other eggs may already be active in the shared view model; the test therefore counts one
    // more than before instead of exactly one.
    const std::size_t before = easterEggsViewModelPod().active().size();
    tap(c.toViewport({30, 5}));
    EXPECT_EQ(easterEggsViewModelPod().active().size(), before + 1);
    // Lets queued work run first, so that a sheet opened a moment later would be seen by the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheets->opened.isEmpty());
}

TEST_F(WordUniverseMapTapsTest, SearchFliesToTheWordAtThreePointZeroFive) {
    PanZoomController& c = *state->controller();
    // The search starts from 1.85, the scale at which the opening flight ends.
    c.setMatrix(panZoomMath::matrixOf(1.85, {195, 422}));
    // The map's words are replaced as their learning marks arrive (during the flight too):
    // keep the place, not a pointer into the list.
    const UniverseMapTerm* showing = wordShowing(*state, QStringLiteral("perro"));
    ASSERT_NE(showing, nullptr);
    const QPointF dog(showing->x, showing->y);
    // Typed in capitals while the map shows "perro": the match does not depend on case.
    state->findFirstMatchedWordAndNavigate(QStringLiteral("PERRO"));
    EXPECT_TRUE(c.flying());
    ASSERT_TRUE(waitLanded());
    // The target scale is fixed, unlike the doubling of a far tap, and the found word ends in the
    // middle of the viewport: 390 / 2 = 195 and 844 / 2 = 422.
    EXPECT_NEAR(c.scale(), 3.05, 1e-5);
    const QPointF centre = c.toViewport(dog);
    EXPECT_NEAR(centre.x(), 195, 1e-2);
    EXPECT_NEAR(centre.y(), 422, 1e-2);

    // No match moves nothing.
    const QMatrix4x4 before = c.matrix();
    state->findFirstMatchedWordAndNavigate(QStringLiteral("zzz"));
    EXPECT_FALSE(c.flying());
    // Compared exactly and not within a tolerance, since a search without a match must leave the
    // matrix untouched.
    EXPECT_EQ(c.matrix(), before);
}

// Builds its own state on the plain fixture, because the taps fixture sets the viewport's size
// before mounting and would skip the wait tested here.
TEST_F(WordUniverseMapStateTest, TheOpeningFlightWaitsForALayoutAndEndsAtOnePointEightFive) {
    WordUniverseMapState state;
    // Set before `mount()` so that the short duration applies to the flight once it starts.
    state.setIntroDurationMs(80);
    state.mount();
    state.setInitialTransformation();  // no size yet: tried again later
    EXPECT_FALSE(state.controller()->flying());
    state.controller()->setViewportWidth(390);
    state.controller()->setViewportHeight(844);
    // Nothing calls `setInitialTransformation()` again: with a size present, the retry from the
    // event loop starts the flight by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.controller()->flying(); }, 20000));
    EXPECT_LT(state.controller()->scale(), 1.85);
    EXPECT_FALSE(state.isIntroFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.isIntroFinished(); }, 20000));
    EXPECT_NEAR(state.controller()->scale(), 1.85, 1e-6);
    // The content's origin ends in the middle of the viewport.
    EXPECT_EQ(state.controller()->toViewport({0, 0}), QPointF(195, 422));
}

TEST_F(WordUniverseMapStateTest, AFailedCoordinatesLoadLeavesTheMapEmpty) {
    // Replaced before the state is built. The path lies in the test's temporary folder and no such
    // file is written there, so the load fails.
    wordCoordinatesProvider.overrideWith(std::make_shared<WordCoordinates>(path(QStringLiteral("missing.csv"))));
    WordUniverseMapState state;
    // A failed load does not leave `mount()` as an exception; it shows as an empty list and a log
    // entry.
    state.mount();
    EXPECT_FALSE(state.hasWords());
    EXPECT_TRUE(state.words().empty());
    const QString log = test::logText();
    EXPECT_TRUE(log.contains(QStringLiteral("WordUniverseMap"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("coordinates could not be loaded"))) << log.toStdString();
    // Taps and searches on the empty map do nothing.
    state.controller()->setViewportWidth(390);
    state.controller()->setViewportHeight(844);
    state.findFirstMatchedWordAndNavigate(QStringLiteral("casa"));
    EXPECT_FALSE(state.controller()->flying());
}

// Here the state is made by the QML view and the clock is not replaced, so flights and gestures
// run in real time.
class WordUniverseMapScreenTest : public WordUniverseMapStateTest {};

TEST_F(WordUniverseMapScreenTest, OpensWithAFlightAndSearchesAWord) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/universe_map/widgets/WordUniverseMap.qml"),
                                 {{QStringLiteral("introDuration"), 300}, {QStringLiteral("topInset"), 44}}))
        << h.lastErrors().toStdString();
    // The view's own state, reached through its root item, so that the test reads the controller
    // the screen is drawn from.
    auto* state = h.root()->property("state").value<WordUniverseMapState*>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return state->isIntroFinished(); }));
    h.settle();
    EXPECT_NEAR(state->controller()->scale(), 1.85, 1e-6);
    ASSERT_NE(h.find(QStringLiteral("universeMapSearchField")), nullptr);
    EXPECT_EQ(h.find(QStringLiteral("universeMapSearchField"))->property("placeholderText").toString(),
              QStringLiteral("Find a word on the map"));
    h.savePng(QStringLiteral("universe_map_intro_done"));

    h.type(QStringLiteral("Perro"), QStringLiteral("universeMapSearchField"));
    QTest::keyClick(&h.view(), Qt::Key_Return);
    ASSERT_TRUE(h.waitFor([&] {
        // Not flying is also true before the search has started its flight, so the scale must have
        // arrived as well.
        return !state->controller()->flying() && std::abs(state->controller()->scale() - 3.05) < 1e-5;
    }));
    h.settle();
    // Looked up after the flight, since the list may have been replaced while it ran.
    const UniverseMapTerm* dog = wordShowing(*state, QStringLiteral("perro"));
    ASSERT_NE(dog, nullptr);
    EXPECT_NEAR(state->controller()->toViewport({dog->x, dog->y}).x(), 195, 0.5);
    h.savePng(QStringLiteral("universe_map_search"));

    // Far away: the level circles with their labels and the words as dots without labels.
    state->controller()->setMatrix(panZoomMath::matrixOf(0.06, {195, 422}));
    h.settle();
    h.savePng(QStringLiteral("universe_map_far"));
}

// The opening is given 20 seconds so that it is still under way when the fingers go down.
TEST_F(WordUniverseMapScreenTest, APinchZoomsAboutItsCentreAndStopsTheOpening) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/universe_map/widgets/WordUniverseMap.qml"),
                                 {{QStringLiteral("introDuration"), 20000}}))
        << h.lastErrors().toStdString();
    auto* state = h.root()->property("state").value<WordUniverseMapState*>();
    ASSERT_NE(state, nullptr);
    PanZoomController& c = *state->controller();
    // Seeing the flight run first is what gives the later check its meaning: the pinch ended it,
    // it was not merely waiting to begin.
    ASSERT_TRUE(h.waitFor([&] { return c.flying(); }));

    static QPointingDevice* touch = QTest::createTouchDevice();
    QQuickWindow* window = &h.view();
    // Two fingers 100 points apart about (195, 500) spread to 200 apart.
    QTest::touchEvent(window, touch).press(0, QPoint(145, 500)).press(1, QPoint(245, 500));
    h.settle();
    // A pinch takes hold only after some movement, so the scale and spread are noted at the first
    // step that reports `scaling()`, not at the press.
    std::optional<double> atStart;
    int spreadAtStart = 0;
    for (int step = 1; step <= 10; ++step) {
        // Each finger moves 5 points outwards per step, so the centre stays at (195, 500) and the
        // spread is 100 + 10 * step: 200 after step 10, with the fingers at 95 and 295.
        QTest::touchEvent(window, touch).move(0, QPoint(145 - 5 * step, 500)).move(1, QPoint(245 + 5 * step, 500));
        h.settle();
        if (!atStart && c.scaling()) {
            atStart = c.scale();
            // If the pinch took hold at step 3, the spread would be 130 and the map should grow by
            // 200 / 130, about 1.54, from there on.
            spreadAtStart = 100 + 10 * step;
        }
    }
    ASSERT_TRUE(atStart);
    EXPECT_FALSE(c.flying()) << "the pinch stopped the opening flight";
    EXPECT_TRUE(c.scaling());
    const double pinched = c.scale();
    // Read while the fingers are still down and compared after they are lifted, so the release
    // itself must not shift the map either.
    const QPointF underCentre = c.toContent({195, 500});
    QTest::touchEvent(window, touch).release(0, QPoint(95, 500)).release(1, QPoint(295, 500));
    h.settle();
    EXPECT_FALSE(c.scaling());
    // The map grew with the fingers' spread from where the pinch took hold.
    EXPECT_NEAR(pinched / *atStart, 200.0 / spreadAtStart, 0.05);
    // The point under the fingers' centre stayed there while the map grew.
    EXPECT_NEAR(c.toViewport(underCentre).x(), 195, 1);
    EXPECT_NEAR(c.toViewport(underCentre).y(), 500, 1);
    EXPECT_TRUE(state->isIntroFinished()) << "a stopped opening still ends it";
}

}  // namespace
}  // namespace tavirol
