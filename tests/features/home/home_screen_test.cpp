// Home drawn with its practice card in each state, the spaced-repetition sheet and the term
// action sheet.
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "features/easter_eggs/easter_eggs_view_model.h"
#include "features/word_map/widgets/word_lands_map_model.h"
#include "features/home/home_sheet.h"
#include "features/term_view/term_in_deck_state.h"
#include "main/isar_collections.h"
#include "services/isar/isar_service.h"
#include "shared/components/practice_card.h"
#include "shared/components/term_actions_modal.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/words_service.h"
#include "support/fake_lesson_engine.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// The moment home believes it is, in microseconds. Due times are set relative to it, so it has to
// be the same value the clock pod gets.
constexpr std::int64_t kHomeNow = 1'750'000'000LL * Instant::kMicrosPerSecond;

// What the practice card plans from. A test sets terms before opening home, since the card reads
// the deck as it is built.
struct HomeInputs final : PracticeCardInputs {
    std::vector<WordRef> terms;
    FlashcardLearningPreferences prefs;
    LearningCourse course() const override {
        return LearningCourse::create(QStringLiteral("en"), QStringLiteral("en-de"), QStringLiteral("de"));
    }
    std::vector<WordRef> deck() const override { return terms; }
    FlashcardLearningPreferences preferences() const override { return prefs; }
};

// A term last practised one day ago and due dueInSeconds from now: -60 is a minute overdue and can
// be practised, 3 * 3600 falls due in three hours. The id also forms the texts, so term 7 reads
// word7 and Wort7.
WordRef term(std::int64_t id, std::int64_t dueInSeconds) {
    auto w = test::lessonTerm(id, QStringLiteral("word%1").arg(id), QStringLiteral("Wort%1").arg(id));
    w->lastRepetitionDate = Instant::fromMicros(kHomeNow).addDays(-1);
    w->nextRepetitionDate = Instant::fromMicros(kHomeNow).addSeconds(dueInSeconds);
    w->repetitions = QStringLiteral("1");
    return w;
}

// Opens home in the full root view with the card's inputs and the lesson engine replaced. Which
// face the card shows then follows from the deck alone.
class HomeScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The profile builds the API clients, which read their addresses from the environment;
        // none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        clockPod.overrideWith(std::make_shared<ManualClock>(Instant::fromMicros(kHomeNow)));
        inputs = std::make_shared<HomeInputs>();
        // In this mode the due dates decide what can be practised, which the ready and countdown
        // cases need.
        inputs->prefs.deckFillingMode = FlashcardLearningDeckFillingMode::spacedRepetition;
        practiceCardInputsPod.overrideWith(inputs);
        lessonEnginePod.overrideWith(std::make_shared<test::FakeLessonEngine>());
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
    }
    // True once the practice card exists and has a face to show. When it is false the harness may
    // hold load errors, which the callers print.
    bool openHome(test::ScreenHarness& h) {
        if (!h.loadRootView()) return false;
        appNavigationPod().go(QStringLiteral("/home"));
        // An unlimited lesson is planned in a worker: wait for the card to leave its loading face.
        return h.waitFor([&] { return h.find(QStringLiteral("practiceCard")) != nullptr && face(h) != QStringLiteral("loading"); });
    }
    // Reads the face from the card's model. The card has to exist already; openHome looks for it
    // before it asks for the face.
    QString face(test::ScreenHarness& h) {
        return h.find(QStringLiteral("practiceCard"))->property("model").value<QObject*>()->property("face").toString();
    }
    std::shared_ptr<HomeInputs> inputs;
};

TEST_F(HomeScreenTest, PracticeCardStates) {
    struct Case { const char* picture; std::vector<WordRef> deck; const char* face; const char* shown; };
    // Three overdue terms give a lesson of 3 words, a single term due in 3 x 3600 = 10800 seconds
    // gives a countdown from 03:00:00, and an empty deck asks for words.
    const Case cases[] = {
        {"home_practice_ready", {term(1, -60), term(2, -60), term(3, -60)}, "ready", "practiceWordsLabel"},
        {"home_practice_countdown", {term(1, 3 * 3600)}, "countdown", "practiceCardCountdown"},
        {"home_practice_no_terms", {}, "noCards", "practiceCardNoCards"},
    };
    for (const auto& c : cases) {
        inputs->terms = c.deck;
        // A new harness for each deck, so that the card is built from this round's terms and keeps
        // nothing of the last face.
        test::ScreenHarness h;
        ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
        EXPECT_EQ(face(h), QString::fromLatin1(c.face));
        EXPECT_NE(h.find(QString::fromLatin1(c.shown)), nullptr) << c.picture;
        // Read before the stack's entrance is waited for: the countdown runs meanwhile.
        if (QString::fromLatin1(c.face) == QStringLiteral("countdown"))
            EXPECT_EQ(h.text(QStringLiteral("countdownText")), QStringLiteral("03:00:00"));
        h.waitForAnimations();
        h.savePng(QString::fromLatin1(c.picture));
        if (QString::fromLatin1(c.face) == QStringLiteral("ready"))
            EXPECT_EQ(h.text(QStringLiteral("practiceWordsLabel")), QStringLiteral("Practise 3 words"));
        if (QString::fromLatin1(c.face) == QStringLiteral("noCards"))
            EXPECT_EQ(h.text(QStringLiteral("practiceCardNoTermsText")), QStringLiteral("Add words to start practising"));
    }
}

TEST_F(HomeScreenTest, PracticeStackRisesIntoPlaceWithABounce) {
    // The layers start (3 - layer) x 15 below their places and overshoot above them on the way.
    struct Case { int layer; double progress; double shift; };
    // At the start the shifts are 45, 30 and 15. Just before 4/11 of the way the layers stand
    // above their places by a fifth of that: 45 / 5 = 9 and 15 / 5 = 3, negative because up is
    // negative. The 1e-9 keeps the reading on the near side of 4/11. At the end every layer is at
    // 0.
    for (const auto& c : std::vector<Case>{{0, 0, 45}, {1, 0, 30}, {2, 0, 15}, {0, 4.0 / 11 - 1e-9, -9},
                                           {2, 4.0 / 11 - 1e-9, -3}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}) {
        EXPECT_NEAR(PracticeCardModel::entranceShift(c.layer, c.progress), c.shift, 1e-6) << c.layer << " " << c.progress;
    }
    // On screen: once the stack shows, its layers are below their places and rise to them.
    inputs->terms = {term(1, -60), term(2, -60)};
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    // Read from the item on each call, so the same helper sees the layers in motion and at rest.
    const auto shift = [&](const char* layer) {
        return h.findAll(QString::fromLatin1(layer)).value(0)->property("entranceShift").toDouble();
    };
    ASSERT_EQ(face(h), QStringLiteral("ready"));
    // Has to be read before the animations are waited for, as afterwards the shifts are equal at
    // 0.
    EXPECT_GT(shift("practiceCardLayer0"), shift("practiceCardLayer2")) << "the front layer comes from furthest";
    EXPECT_GT(shift("practiceCardLayer2"), 0.0);
    ASSERT_TRUE(h.waitForAnimations());
    // Compared exactly: a rest of even a fraction of a pixel would leave the stack off its place.
    for (const char* layer : {"practiceCardLayer0", "practiceCardLayer1", "practiceCardLayer2"})
        EXPECT_EQ(shift(layer), 0.0) << layer;
}

TEST_F(HomeScreenTest, SpacedRepetitionSheet) {
    // Not due for three hours, so the sheet is opened from a card that has no lesson ready.
    inputs->terms = {term(1, 3 * 3600)};
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.click(QStringLiteral("practiceCardInfo")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("spacedRepetitionDetailsModal")) != nullptr; }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("spaced_repetition_sheet"));
}

TEST_F(HomeScreenTest, TheWordsTileOpensAPageThatGoesBackByItsArrowOrEscape) {
    wordsServicePod().clearDeckForUnresolvedCourse();  // an empty deck, loaded
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("homeWordsTitle")), QStringLiteral("My words"));
    EXPECT_EQ(h.text(QStringLiteral("homeWordsCount")), QStringLiteral("0 words"));
    // The stack to come back to. Comparing the whole list also catches a page left behind under
    // home, which the name of the top page would not show.
    const QStringList homeStack = appNavigationPod().rootStackNames();
    const auto wordsOnTop = [&] { return appNavigationPod().currentRouteNameText() == QStringLiteral("wordList"); };
    struct Case { const char* name; std::function<void()> back; };
    const Case cases[] = {
        {"back arrow", [&] {
             // The arrow is looked for inside the words page, because home stays drawn below and
             // an item found there would not belong to the page being left.
             auto* page = h.find(QStringLiteral("page_wordList"));
             auto* arrow = page ? page->findChild<QQuickItem*>(QStringLiteral("backIconButton")) : nullptr;
             // An assertion in here ends just this lambda. The stack comparison after it then
             // fails the case.
             ASSERT_TRUE(arrow && arrow->isVisible());
             h.click(arrow);
         }},
        {"Escape", [&] { QTest::keyClick(&h.view(), Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened afresh for each way back, since the round before has closed the page.
        ASSERT_TRUE(h.click(QStringLiteral("homeMenuTileWords")));
        ASSERT_TRUE(h.waitFor(wordsOnTop));
        h.waitForAnimations();
        if (std::string(c.name) == "back arrow") h.savePng(QStringLiteral("home_words_page"));
        c.back();
        EXPECT_TRUE(h.waitFor([&] { return appNavigationPod().rootStackNames() == homeStack; }));
    }
    // On the root of a tab, Escape leaves the page where it is.
    QTest::keyClick(&h.view(), Qt::Key_Escape);
    // Nothing is expected to change, so there is no condition to wait for; pending work gets its
    // time before the stack is compared.
    h.settle();
    EXPECT_EQ(appNavigationPod().rootStackNames(), homeStack);
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/home"));
}

TEST_F(HomeScreenTest, TheWordsSubtitleStaysEmptyWhileTheDeckLoads) {
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    // Not loaded yet: the title alone, not a count of 0.
    ASSERT_FALSE(wordsServicePod().isDeckLoaded());
    EXPECT_EQ(h.text(QStringLiteral("homeWordsTitle")), QStringLiteral("My words"));
    EXPECT_EQ(h.text(QStringLiteral("homeWordsCount")), QString());
    // A loaded empty deck counts 0.
    wordsServicePod().clearDeckForUnresolvedCourse();
    // The count arrives through the deck's change, not at once, so it is waited for while home
    // stays open.
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("homeWordsCount")) == QStringLiteral("0 words"); }))
        << h.text(QStringLiteral("homeWordsCount")).toStdString();
}

TEST_F(HomeScreenTest, TheWordsTilePulsesWhileTheRevealPointsAtTheWords) {
    // An account of after the reveal's start date, so that the sequence runs.
    currentUserPod().signIn(SignedInUser{
        .uid = QStringLiteral("u-1"),
        .createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime))});
    wordsServicePod().clearDeckForUnresolvedCourse();
    // The reveals are stored in the database.
    QDir().mkpath(path("docs"));
    // The folder is copied into the callable, so it does not depend on the fixture's string when
    // the service asks for it later.
    auto database = std::make_shared<IsarService>([folder = path("docs")] { return folder; });
    // The collections have to be known before init opens the database.
    database->setCollections(isarCollections());
    isarServicePod.overrideWith(database);
    test::runTask(database->init());
    // These two are marked as seen in advance, so that the sequence stands at typeNecessaryWord,
    // the first case below.
    for (const auto code : {FeatureRevealCode::wordOfTheDay, FeatureRevealCode::exploreGroups})
        test::runTask(featureRevealServicePod().revealFeature(code));
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    auto* highlight = h.find(QStringLiteral("homeWordsHighlight"));
    ASSERT_NE(highlight, nullptr);
    auto* box = highlight->findChild<QQuickItem*>(QStringLiteral("highlightBox"));
    ASSERT_NE(box, nullptr);
    // Asks the item itself, since the scale alone cannot tell a resting tile from a pulse passing
    // through 1.
    const auto pulses = [&] { return highlight->property("pulsing").toBool(); };
    // Revealed one after the other: the words tile pulses for the three word features only,
    // between 0.95 and 1.
    struct Case { FeatureRevealCode current; bool pulses; };
    // The order matters: each round ends by revealing its own feature, and that brings up the one
    // of the next row.
    const Case cases[] = {
        {FeatureRevealCode::typeNecessaryWord, false},
        {FeatureRevealCode::listOfWords, true},
        {FeatureRevealCode::manageWords, true},
        {FeatureRevealCode::groupsSelection, true},
        {FeatureRevealCode::createStory, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FeatureRevealCodes::name(c.current).toStdString());
        // The step from one feature to the next reaches the tile with a delay.
        ASSERT_TRUE(h.waitFor([&] { return pulses() == c.pulses; }));
        if (c.pulses) {
            // Makes sure the pulse has begun. The box rests at 1, and measuring before it moves
            // would say nothing about how far it shrinks.
            ASSERT_TRUE(h.waitFor([&] { return box->scale() < 0.99; })) << "it shrinks on the way";
            double lowest = 1;
            // Follows the box down and up again, keeping the smallest scale seen. It stops once
            // the box has been under 0.96 and is back over 0.995, for example after 1, 0.97,
            // 0.951, 0.98, 0.997 with 0.951 as the lowest.
            h.waitFor([&] {
                lowest = std::min(lowest, box->scale());
                return box->scale() > 0.995 && lowest < 0.96;
            });
            // The tiny margin allows for rounding, not for a deeper pulse.
            EXPECT_GE(lowest, 0.95 - 1e-6);
            EXPECT_LE(box->scale(), 1.0 + 1e-6);
            if (c.current == FeatureRevealCode::listOfWords) {
                // Waits for the next low point, so that the picture shows the tile visibly
                // smaller.
                h.waitFor([&] { return box->scale() < 0.96; });
                h.savePng(QStringLiteral("home_words_tile_highlighted"));
            }
        } else {
            // A tile that is not highlighted has to be back at its full size, not stopped halfway
            // through a pulse.
            EXPECT_DOUBLE_EQ(box->scale(), 1.0);
        }
        // Moves the sequence on. Without it the next case would still see this feature.
        test::runTask(featureRevealServicePod().revealFeature(c.current));
    }
}

// Checks the link the flight depends on, not the flight: the counter in the app bar has to name
// the practice card as its source.
TEST_F(HomeScreenTest, TreatsFlyFromThePracticeCard) {
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    auto* bar = h.find(QStringLiteral("homeAppBar"));
    ASSERT_NE(bar, nullptr);
    auto* host = bar->findChild<QQuickItem*>(QStringLiteral("treatsCounter"));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->property("source").value<QQuickItem*>(), h.find(QStringLiteral("practiceCard")));
}

TEST_F(HomeScreenTest, TheSheetHasRoundTopCornersAndItsGaps) {
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    // The stack's entrance shifts the card's layers, so positions are measured once it has ended.
    h.waitForAnimations();
    auto* sheet = h.find(QStringLiteral("homeContentSheet"));
    auto* card = h.find(QStringLiteral("practiceCard"));
    auto* tile = h.find(QStringLiteral("homeMenuTileWords"));
    ASSERT_TRUE(sheet && card && tile);
    // Both boxes are expressed in the sheet's own coordinates. The gaps then hold wherever the
    // sheet stands on the screen.
    const QRectF cardBox = card->mapRectToItem(sheet, QRectF(0, 0, card->width(), card->height()));
    const QRectF tileBox = tile->mapRectToItem(sheet, QRectF(0, 0, tile->width(), tile->height()));
    // From the sheet's top the card starts at 32, and the words tile follows 12 below the card.
    EXPECT_NEAR(tileBox.top() - cardBox.bottom(), 12, 0.5);
    EXPECT_NEAR(cardBox.top(), 32, 0.5);
    EXPECT_NEAR(cardBox.left(), 16, 0.5);
    // The shape has one radius for its corners. The square piece further down starts at the same
    // 40, just where the rounding of the top corners ends, and covers the bottom ones.
    EXPECT_EQ(h.find(QStringLiteral("homeSheetShape"))->property("radius").toDouble(), 40);
    // The bottom corners are square: the bottom half is filled to the edges.
    auto* bottom = h.find(QStringLiteral("homeSheetSquareBottom"));
    EXPECT_NEAR(bottom->y() + bottom->height(), sheet->height(), 0.5);
    EXPECT_NEAR(bottom->width(), sheet->width(), 0.5);
    EXPECT_NEAR(bottom->y(), 40, 0.5);
    // The statistics follow the words tile 32 below.
    auto* statistics = h.find(QStringLiteral("homeStatisticsSlot"));
    ASSERT_NE(statistics, nullptr);
    // Measured from the tile's bottom edge, so a change in the tile's height does not disturb it.
    EXPECT_NEAR(statistics->mapToItem(sheet, QPointF(0, 0)).y() - tileBox.bottom(), 32, 0.5);
}

// Counts the sounds instead of playing them, so that a test can compare them with the peeks.
class SilentMascot final : public MascotSoundPlayer {
public:
    int played = 0;
    void playMascotSound() override { ++played; }
};

// The map's centre queues an egg (the map's own tests tap it); home stacks the peeks'
// layer above its screen, and each peek leaves and empties the list again.
TEST_F(HomeScreenTest, TheMascotPeeksOverHomeAndLeavesAgain) {
    auto sound = std::make_shared<SilentMascot>();
    mascotSoundPlayerPod.overrideWith(sound);
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    h.waitForAnimations();
    // The list starts empty, so the two peeks below come from the two eggs queued here.
    EXPECT_EQ(h.findAll(QStringLiteral("mascotPeek")).size(), 0);

    // Two eggs in a row must both show; the second may not replace the first.
    wordMapActionsPod().addEasterEgg();
    wordMapActionsPod().addEasterEgg();
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("mascotPeek")).size() == 2; }));
    // the layer belongs to home's page and lies above its content sheet
    QQuickItem* layer = h.find(QStringLiteral("easterEggsWrapper"));
    ASSERT_NE(layer, nullptr);
    // Home's overlay has to be the direct parent and as large as the home screen, or the peeks
    // would be cut off or misplaced.
    QQuickItem* overlay = layer->parentItem();
    ASSERT_TRUE(overlay && overlay->objectName() == QStringLiteral("pageOverlay"));
    EXPECT_EQ(overlay->size(), h.find(QStringLiteral("homeScreen"))->size());
    // The picture is taken with the mascot fully out. The item is looked up again on each try, as
    // it may not exist yet.
    ASSERT_TRUE(h.waitFor([&] {
        QQuickItem* peek = h.find(QStringLiteral("easterEggMascotTap"));
        return peek && peek->property("progress").toDouble() > 0.999;
    }));
    h.savePng(QStringLiteral("home_easter_egg"));
    // One sound for each egg.
    EXPECT_EQ(sound->played, 2);

    // The peeks end without a tap. First the view model's list runs empty, then the items that
    // were drawn from it go.
    ASSERT_TRUE(h.waitFor([&] { return easterEggsViewModelPod().active().empty(); }));
    EXPECT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("mascotPeek")).isEmpty(); }));
}

TEST_F(HomeScreenTest, APageOnTopTakesEveryClickOverItsArea) {
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().pushNamed(QStringLiteral("wordList")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_wordList")) != nullptr; }));
    h.waitForAnimations();
    // Taken after the words page is up, so an unchanged list means that the click opened nothing
    // and closed nothing.
    const QStringList onTop = appNavigationPod().rootStackNames();
    // Home stays drawn under the page; a click where its words tile lies lands on an empty
    // spot of the page on top and opens nothing.
    auto* tile = h.find(QStringLiteral("homeMenuTileWords"));
    ASSERT_NE(tile, nullptr);
    // Aims at the tile although it is covered. Whether the click reports success is of no interest
    // here, just what it does to the stack.
    h.click(tile);
    h.settle();
    EXPECT_EQ(appNavigationPod().rootStackNames(), onTop);
}

// Drags with the mouse from `from` (scene coordinates) by dy in small moves, as a hand does.
void dragVertically(test::ScreenHarness& h, QPoint from, int dy) {
    // With 16 ms before each move a drag lasts about 256 ms, whatever its length, so a longer one
    // is also faster.
    constexpr int kMoves = 16;
    QTest::mousePress(&h.view(), Qt::LeftButton, Qt::NoModifier, from);
    // Each point is worked out from the start, not from the last point, so rounding does not add
    // up: for dy = 30 the first move is 1, the eighth 15 and the sixteenth exactly 30.
    for (int i = 1; i <= kMoves; ++i) QTest::mouseMove(&h.view(), from + QPoint(0, dy * i / kMoves), 16);
    QTest::mouseRelease(&h.view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy));
    h.settle();
}

TEST_F(HomeScreenTest, TheSheetFollowsADragOnItsGripOrItsBodyAndSnaps) {
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    auto* home = h.find(QStringLiteral("homeScreen"));
    ASSERT_NE(home, nullptr);
    // Found by its type, so home may have just one such model below it.
    auto* sheet = home->findChild<HomeSheetModel*>();
    ASSERT_NE(sheet, nullptr);
    // The resting size depends on the layout and is not known before the sheet has been measured.
    ASSERT_TRUE(h.waitFor([&] { return sheet->measured(); }));
    const double resting = sheet->size();
    // The resting size has to lie strictly between the limits. Otherwise two of the three sizes
    // would be the same and the cases could not tell them apart.
    ASSERT_GT(resting, HomeSheet::kMin);
    ASSERT_LT(resting, HomeSheet::kMax);
    // Where a drag starts: the middle of the grip, or the sheet's left margin just below the
    // grip (no control of the content lies there).
    enum class On { grip, body };
    // Works out the point anew for each drag, because the grip and the body move with the sheet.
    const auto start = [&](On on) {
        if (on == On::grip) {
            auto* grip = h.find(QStringLiteral("homeSheetGrip"));
            return grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
        }
        auto* body = h.find(QStringLiteral("homeContentSheet"));
        return body->mapToScene(QPointF(8, 40)).toPoint();
    };
    struct Case { const char* name; double from; On on; int dy; double expected; };
    // The sizes are shares of home's height while dy is in pixels, negative upwards. The third
    // case turns the one into the other: if rest were 0.5, the minimum 0.25 and home 800 high, it
    // would drag by -200. Cutting to whole pixels may end slightly short, and the snap has to make
    // up for it. A drag of 30 is too little to leave the resting size.
    const Case cases[] = {
        {"grip up from rest", resting, On::grip, -300, HomeSheet::kMax},
        {"grip down from expanded", HomeSheet::kMax, On::grip, 600, HomeSheet::kMin},
        {"grip up from collapsed to the resting size", HomeSheet::kMin, On::grip, -int((resting - HomeSheet::kMin) * home->height()), resting},
        {"grip up from collapsed, far", HomeSheet::kMin, On::grip, -700, HomeSheet::kMax},
        {"grip a little down from rest", resting, On::grip, 30, resting},
        {"body up from rest", resting, On::body, -300, HomeSheet::kMax},
        {"body down from rest", resting, On::body, 250, HomeSheet::kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the sheet at the case's starting size without the mouse. Each from is one of the
        // three sizes the sheet rests at, so releasing there must not move it away.
        sheet->dragTo(c.from);
        sheet->release();
        h.waitForAnimations();
        // Guards the case itself: from a wrong start the result of the drag would mean nothing.
        ASSERT_NEAR(sheet->size(), c.from, 1e-9);
        // The start point is taken here, after the sheet has come to rest at its new size.
        dragVertically(h, start(c.on), c.dy);
        h.waitForAnimations();
        EXPECT_NEAR(sheet->size(), c.expected, 1e-9);
        // The drawn sheet has to follow the model: its height is the size times home's height,
        // within a pixel.
        EXPECT_NEAR(h.find(QStringLiteral("homeContentSheet"))->height(), c.expected * home->height(), 1);
    }
}

// Keeps one term and notes what the sheet asks for, in order. Setting fail makes the next save
// break.
struct FakeStore final : TermActionsStore {
    WordRef term;
    QStringList calls;
    bool fail = false;
    // Null for any id but that of the term set here, and also while none is set.
    WordRef findTerm(std::int64_t id) const override { return term && term->id == id ? term : nullptr; }
    QCoro::Task<void> markAsLearned(WordRef) override {
        // Noted before the failure, so a save that breaks is counted too.
        calls << "learned";
        // Thrown inside a coroutine, so the error reaches whoever awaits the task and not the
        // plain call.
        if (fail) throw std::runtime_error("disk full");
        co_return;
    }
    QCoro::Task<void> markAsRevisionNeeded(WordRef) override {
        calls << "bringBack";
        // Makes the body a coroutine that is finished at once.
        co_return;
    }
    void deleteTerm(WordRef) override { calls << "delete"; }
};

TEST_F(HomeScreenTest, TermActionsSheet) {
    auto store = std::make_shared<FakeStore>();
    // Its text is word7, which the sheet's title has to show as Word7.
    store->term = term(7, 3600);
    // Replaced before home opens, so that no save of the sheet goes to the real store.
    termActionsStorePod.overrideWith(store);
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    // Opened the way the in-deck button opens it; the task ends when the sheet closes.
    auto opening = termActionsMenuPod().open(store->term);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termActionsModal")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("termActionsTitle")), QStringLiteral("Word7"));  // display form is sentence-cased
    h.waitForAnimations();
    h.savePng(QStringLiteral("term_actions_sheet"));
    // A failed save keeps the sheet open and takes taps again.
    store->fail = true;
    ASSERT_TRUE(h.click(QStringLiteral("termActionLearned")));
    // Waits for two things: the first attempt was recorded, and the button is enabled again. A
    // second click made before that would land on a disabled button and be lost.
    ASSERT_TRUE(h.waitFor([&] { return store->calls.size() == 1 && h.find(QStringLiteral("termActionLearned"))->isEnabled(); }));
    EXPECT_NE(h.find(QStringLiteral("termActionsModal")), nullptr);
    // The same sheet and the same button now succeed, without the sheet being opened again.
    store->fail = false;
    ASSERT_TRUE(h.click(QStringLiteral("termActionLearned")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termActionsModal")) == nullptr; }));
    // One entry from the failed attempt and one from the good one. A third would mean that a tap
    // was handled twice.
    EXPECT_EQ(store->calls, (QStringList{"learned", "learned"}));
    // Whoever awaits the menu goes on only after the sheet is gone.
    EXPECT_TRUE(h.waitFor([&] { return opening.isReady(); }));
}

}  // namespace
}  // namespace tavirol
