// The exercise cards, the milestone overlay and the first-lesson guide drawn on the lesson
// screen over a fake engine, with a picture of each.
#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning/exercises/first_lesson_guide.h"
#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "features/flashcards_learning/exercises/match_pairs_flashcard.h"
#include "features/flashcards_learning/exercises/one_of_four_flashcard.h"
#include "features/flashcards_learning/exercises/onboarding_guide.h"
#include "features/flashcards_learning/flashcards_learning_view_model.h"
#include "features/flashcards_learning/flashcards_stack.h"
#include "support/test_environment.h"
#include "support/fake_debounce_timers.h"
#include "features/flashcards_learning/exercises/typing_mode_flashcard.h"
#include "support/fake_lesson_engine.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QImage>
#include <QQuickItem>
#include <algorithm>
#include <cmath>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// With no onboarding lesson and one started lesson, the enabled flag alone decides whether the
// first-lesson guide begins. It is off by default, which keeps the guide out of the other screen
// tests. The guide's own test sets it before opening the lesson.
struct GuideOn final : FirstLessonGuideSettings {
    bool enabled = false;
    bool guideEnabled() const override { return enabled; }
    bool isOnboardingLesson() const override { return false; }
    std::int64_t startedLessons() const override { return 1; }
};

// Opens the lesson screen over a fake engine. A test first pushes its card onto the engine's
// stack, where the last entry is the top card, then calls openLesson and finds items by object
// name. No hand-moved clock is installed here, so the delays of the cards run in real time and the
// tests wait for states instead of advancing timers.
class LessonScreenFixture : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        guide = std::make_shared<GuideOn>();
        firstLessonGuideSettingsPod.overrideWith(guide);
        // A plain card at the bottom keeps the card a test pushes from being the last one, which
        // matters because a typing card reports differently when it is last. Id 99 stays clear of
        // the ids the tests use, which start at 1.
        engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(99, "sun", "Sonne")));
        engine->planned = 6;
        // The home under the lesson builds API clients; none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
        // The lesson is later pushed on top of the home page. A fatal failure here makes the test
        // framework skip the test body.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    // Returns false when the root view does not load or the named item does not appear in time.
    // Pass the name of an item that belongs to the card under test, so that true means this card
    // has been drawn, not just the page around it.
    bool openLesson(test::ScreenHarness& h, const QString& waitFor) {
        if (!h.loadRootView()) return false;
        appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning"));
        return h.waitFor([&] { return h.find(waitFor) != nullptr; });
    }
    template <class Model>
    Model* modelOf(test::ScreenHarness& h, const QString& name) {
        // The result is null both when no such item is found and when its model has another type,
        // so callers assert on it before use. The test does not own the pointer.
        auto* item = h.find(name);
        return item ? qobject_cast<Model*>(item->property("model").value<QObject*>()) : nullptr;
    }
    std::vector<WordRef> terms(std::initializer_list<std::pair<const char*, const char*>> list) {
        std::vector<WordRef> out;
        std::int64_t id = 1;
        // Ids follow the order of the list from 1 on: the second pair gets id 2. The tile names
        // such as matchTile_origin_2 depend on this.
        for (const auto& [text, translation] : list) out.push_back(test::lessonTerm(id++, text, translation));
        return out;
    }

    std::shared_ptr<test::FakeLessonEngine> engine;
    std::shared_ptr<GuideOn> guide;
};

// Adds nothing to the fixture. The subclass only gives the tests of one card a suite name of their
// own, and the other empty ones below do the same.
class OneOfFourFlashcardScreenTest : public LessonScreenFixture {};

TEST_F(OneOfFourFlashcardScreenTest, WrongThenRightAnswer) {
    engine->stack.push_back(std::make_shared<OneOfFourTranslationCard>(
        terms({{"the house", "das Haus"}, {"the tree", "der Baum"}, {"the cat", "die Katze"}, {"the dog", "der Hund"}})));
    test::ScreenHarness h;
    // Index 3 is the last of the four options.
    ASSERT_TRUE(openLesson(h, QStringLiteral("oneOfFourOption_3"))) << h.lastErrors().toStdString();
    auto* vm = modelOf<OneOfFourFlashcardModel>(h, QStringLiteral("oneOfFourFlashcard"));
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(h.text(QStringLiteral("oneOfFourQuestion")), QStringLiteral("The house"));
    // No shuffle is set here, so the place of the right answer has to be read from the model. The
    // wrong index wraps around: with the right answer at 3 the test taps (3 + 1) % 4 = 0.
    const int right = vm->question()->correctIndex;
    const int wrong = (right + 1) % 4;
    ASSERT_TRUE(h.click(QStringLiteral("oneOfFourOption_%1").arg(wrong)));
    // Waiting until the option is hidden takes the test past the short time after a wrong tap in
    // which further taps are ignored. Without the wait the tap on the right option could be lost.
    ASSERT_TRUE(h.waitFor([&] { return vm->optionState(wrong) == OneOfFourOptionState::hidden; }));
    ASSERT_TRUE(h.click(QStringLiteral("oneOfFourOption_%1").arg(right)));
    ASSERT_TRUE(h.waitFor([&] { return vm->optionState(right) == OneOfFourOptionState::correct; }));
    h.waitForAnimations();  // the bounce of the right answer is over
    h.savePng(QStringLiteral("exercise_one_of_four"));
    // The 1 is the count of wrong taps made before the right one.
    ASSERT_TRUE(h.waitFor([&] { return engine->calls.contains(QStringLiteral("oneOfFour 1")); }));
    // The card flew out: off to the right by 1.8 and up by 0.1 of its size, faded to 0.4.
    QQuickItem* card = h.findAll(QStringLiteral("oneOfFourFlashcard")).value(0);
    ASSERT_NE(card, nullptr);
    ASSERT_FALSE(card->childItems().isEmpty());
    // The outer item stays in place and serves as the reference point, while its first child is
    // the part that moves and fades.
    QQuickItem* frame = card->childItems().first();
    const QPointF place = card->mapToScene(QPointF(0, 0));
    EXPECT_TRUE(h.waitFor([&] {
        const QPointF at = frame->mapToScene(QPointF(0, 0));
        // Scene y grows downwards, so moving up by a tenth of the height means a negative offset,
        // which the added 0.1 * height cancels. For a card of 300 by 400 the frame should end 540
        // to the right and 40 above its place, with half a unit of slack.
        return std::abs(frame->opacity() - 0.4) < 1e-3 && std::abs(at.x() - place.x() - 1.8 * card->width()) < 0.5 &&
               std::abs(at.y() - place.y() + 0.1 * card->height()) < 0.5;
    })) << frame->opacity() << " at " << frame->mapToScene(QPointF(0, 0)).x() - place.x();
}

class MatchPairsFlashcardScreenTest : public LessonScreenFixture {};

// Pixels of the join animation's greens inside a tile: far greener than the tile's pale joined
// fill, unlike the dark label.
int joinAnimationPixels(const QImage& picture, QQuickItem* tile) {
    // Items are placed in logical units while the grabbed picture counts device pixels. At a ratio
    // of 2, a tile at x 20 with width 100 covers the pixel columns 40 to 239.
    const qreal ratio = picture.devicePixelRatio();
    // Clipping to the picture keeps pixelColor inside the image. A tile wholly outside leaves an
    // empty box, and the loops then count nothing.
    const QRect box = QRectF(tile->mapToScene(QPointF(0, 0)) * ratio, tile->size() * ratio).toRect() & picture.rect();
    int count = 0;
    // The right and bottom of an integer QRect are the last pixels inside it, hence the <= in both
    // loops.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A strong green such as (40, 180, 90) counts: 180 is above 100 and above 150, and 40
            // is below 150. A pale (200, 240, 205) does not, because 240 is below 200 + 60.
            if (c.green() > c.red() + 60 && c.green() > c.blue() + 60 && c.red() < 150) ++count;
        }
    }
    return count;
}

TEST_F(MatchPairsFlashcardScreenTest, TapsJoinAndDragsAreJudgedWhereTheFingerLeaves) {
    engine->stack.push_back(std::make_shared<MatchPairsCard>(terms(
        {{"house", "Haus"}, {"tree", "Baum"}, {"cat", "Katze"}, {"dog", "Hund"}, {"sun", "Sonne"}})));
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h, QStringLiteral("matchTile_origin_5"))) << h.lastErrors().toStdString();
    auto* vm = modelOf<MatchPairsFlashcardModel>(h, QStringLiteral("matchPairsFlashcard"));
    ASSERT_NE(vm, nullptr);
    // A tap pairing is judged at once, so the matched ids are read straight after the second click
    // without a wait.
    ASSERT_TRUE(h.click(QStringLiteral("matchTile_translation_1")));
    ASSERT_TRUE(h.click(QStringLiteral("matchTile_origin_1")));
    EXPECT_EQ(vm->matchedIds(), std::vector<std::int64_t>{1});
    h.waitForAnimations();  // the join effect of the first pair is over
    // A drag of "Baum" released over "tree" joins them.
    auto* from = h.find(QStringLiteral("matchTile_translation_2"));
    auto* to = h.find(QStringLiteral("matchTile_origin_2"));
    // Both points are tile centres in scene coordinates, so the release lies well inside the
    // partner.
    const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
    const QPoint end = to->mapToScene(QPointF(to->width() / 2, to->height() / 2)).toPoint();
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, start);
    // The pointer travels in ten steps, so that the scene sees a drag and not a jump. The last
    // step, i = 10, gives exactly the end point.
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(&h.view(), start + (end - start) * i / 10, 10);
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, end, 10);
    EXPECT_EQ(vm->matchedIds(), (std::vector<std::int64_t>{1, 2}));
    // Both tiles of the pair just joined play the join animation, and it shows in both.
    auto* joinedFrom = h.find(QStringLiteral("matchTile_translation_2"));
    auto* joinedTo = h.find(QStringLiteral("matchTile_origin_2"));
    EXPECT_TRUE(h.waitFor(
        [&] {
            // Both tiles are measured in the same picture, so the wait ends only when the
            // animation shows in both at one moment.
            const QImage picture = h.grab();
            return joinAnimationPixels(picture, joinedFrom) > 40 && joinAnimationPixels(picture, joinedTo) > 40;
        },
        250));
    // An unjoined tile is the control: zero here shows that the colour test picks up neither a
    // tile's fill nor its label.
    EXPECT_EQ(joinAnimationPixels(h.grab(), h.find(QStringLiteral("matchTile_translation_3"))), 0);
    const auto joinAnimations = h.findAll(QStringLiteral("matchTileJoinAnimation"));
    // findAll also returns hidden items, so visibility and opacity are tested here. Exactly two
    // may play: the tiles of the second pair, as the effect of the first pair has ended.
    const auto playing = std::count_if(joinAnimations.begin(), joinAnimations.end(), [](QQuickItem* item) {
        return item->isVisible() && item->opacity() > 0;
    });
    EXPECT_EQ(playing, 2);
    EXPECT_EQ(h.find(QStringLiteral("matchTileJoinAnimation"))->property("status").toInt(), 2);  // Ready
    h.savePng(QStringLiteral("exercise_match_pairs_join"));
    // A wrong pairing marks both tiles.
    ASSERT_TRUE(h.click(QStringLiteral("matchTile_translation_3")));
    ASSERT_TRUE(h.click(QStringLiteral("matchTile_origin_4")));
    // Translation 3 on term 4 charges one mistake to each of the two terms, not one to the pair.
    EXPECT_EQ(vm->mistakes(), (std::map<std::int64_t, int>{{3, 1}, {4, 1}}));
    h.waitForAnimations();
    h.savePng(QStringLiteral("exercise_match_pairs"));
}

class TypingModeFlashcardScreenTest : public LessonScreenFixture {};

TEST_F(TypingModeFlashcardScreenTest, TypedLettersFillCellsAndTheResultShows) {
    engine->stack.push_back(std::make_shared<TypingModeCard>(test::lessonTerm(1, "New York", "Nowy Jork")));
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h, QStringLiteral("typingField"))) << h.lastErrors().toStdString();
    auto* vm = modelOf<TypingModeFlashcardModel>(h, QStringLiteral("typingModeFlashcard"));
    ASSERT_NE(vm, nullptr);
    // The typed space is ignored, so "new yo" fills five letters and the cursor stands at 5. The
    // cursor counts letters and not the gap between the words.
    h.type(QStringLiteral("new yo"), QStringLiteral("typingField"));
    ASSERT_TRUE(h.waitFor([&] { return vm->cursor() == 5; }));
    EXPECT_EQ(vm->typedLetters().mid(0, 5).join(QString()), QStringLiteral("newyo"));
    h.savePng(QStringLiteral("exercise_typing_input"));
    // The letters are now n-e-w-y-o-k-k against n-e-w-y-o-r-k. One of seven is wrong, which makes
    // a partial result, and the seventh letter submits the answer without a further key.
    h.type(QStringLiteral("kk"));
    ASSERT_TRUE(h.waitFor([&] { return vm->state() == TypingModeState::resultPartial; }));
    EXPECT_EQ(h.text(QStringLiteral("typingStatus")), QStringLiteral("Almost!"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("exercise_typing_result"));
    // After the answer a tap turns the card to the term's back face.
    ASSERT_TRUE(h.click(QStringLiteral("typingFlipCard")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("typingBackFace")) != nullptr; }));
    EXPECT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("termFaceTitle")) == vm->answer(); }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("exercise_typing_back"));
}

// The typing card takes the stack's drag: it follows the finger, the screen tints and the
// label shows; released past 0.2 of the width a left swipe answers, a right swipe before an
// answer and any drag short of the threshold leave the card where it was.
TEST_F(TypingModeFlashcardScreenTest, DraggedItFollowsTheFingerAndSwipesPastTheThreshold) {
    struct Case {
        const char* name;
        int dx;
        QString direction;
        QStringList calls;
    };
    // With the threshold at 0.2 of the width, 60 falls short and 120 goes past for widths between
    // 300 and 600. Another window size may need other distances here.
    const Case cases[] = {
        {"short of the threshold", -60, QStringLiteral("none"), {}},
        {"right before an answer", 120, QStringLiteral("right"), {}},
        {"left past the threshold", -120, QStringLiteral("left"), {QStringLiteral("dontRemember")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->calls.clear();
        // Cuts the stack back to the plain bottom card, so that a row does not inherit the typing
        // card of the row before.
        engine->stack.resize(1);
        engine->stack.push_back(std::make_shared<TypingModeCard>(test::lessonTerm(1, "cat", "kot")));
        test::ScreenHarness h;
        ASSERT_TRUE(openLesson(h, QStringLiteral("typingField"))) << h.lastErrors().toStdString();
        auto* card = h.find(QStringLiteral("draggedCard_0"));
        ASSERT_NE(card, nullptr);
        auto* page = h.find(QStringLiteral("flashcardsLearningScreen"));
        auto* vm = qobject_cast<FlashcardsLearningViewModel*>(page->property("viewModel").value<QObject*>());
        ASSERT_NE(vm, nullptr);
        // From the card's middle, below the letter cells.
        const QPoint from = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
        QTest::mousePress(&h.view(), Qt::LeftButton, {}, from);
        // Twelve equal moves of 5 or 10 units end exactly at dx.
        for (int i = 1; i <= 12; ++i) QTest::mouseMove(&h.view(), from + QPoint(c.dx * i / 12, 0), 5);
        // The slack of 12 is a little more than the longest single move, since the card may trail
        // the finger.
        EXPECT_TRUE(h.waitFor([&] { return std::abs(card->x() - c.dx) < 12; })) << card->x();
        EXPECT_EQ(vm->stackState().direction(), c.direction);
        // Short of the threshold the card has moved, yet the direction is still "none", so a label
        // is required only in the other rows.
        if (c.direction != QStringLiteral("none"))
            EXPECT_FALSE(h.text(QStringLiteral("swipeLabel")).isEmpty());
        if (c.direction == QStringLiteral("left")) {
            h.waitForAnimations();
            h.savePng(QStringLiteral("exercise_typing_drag"));
        }
        QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, from + QPoint(c.dx, 0), 5);
        // A row without calls must bring the same card back to exactly 0 with its field still
        // there. In the other row the card is being swiped off, so only the engine's calls are
        // looked at and the card item is not read again.
        if (c.calls.isEmpty()) {
            EXPECT_TRUE(h.waitFor([&] { return card->x() == 0; }));
            EXPECT_TRUE(engine->calls.isEmpty()) << engine->calls.join(',').toStdString();
            EXPECT_NE(h.find(QStringLiteral("typingField")), nullptr);
        } else {
            EXPECT_TRUE(h.waitFor([&] { return engine->calls == c.calls; })) << engine->calls.join(',').toStdString();
        }
    }
}

// Turned to its back after an answer, the card is dragged as its front face; released short of
// the threshold it shows its back again, side unchanged.
TEST_F(TypingModeFlashcardScreenTest, DraggedFromItsBackItShowsItsFront) {
    engine->stack.resize(1);
    engine->stack.push_back(std::make_shared<TypingModeCard>(test::lessonTerm(1, "cat", "kot")));
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h, QStringLiteral("typingField"))) << h.lastErrors().toStdString();
    auto* vm = modelOf<TypingModeFlashcardModel>(h, QStringLiteral("typingModeFlashcard"));
    ASSERT_NE(vm, nullptr);
    // All three letters of "dog" differ from "cat", so the result is incorrect and not partial.
    // The card is not the last one, so it stays on screen and can be turned.
    h.type(QStringLiteral("dog"), QStringLiteral("typingCell_0"));  // a tap on the first cell focuses the field there
    ASSERT_TRUE(h.waitFor([&] { return vm->state() == TypingModeState::resultIncorrect; }))
        << static_cast<int>(vm->state()) << " " << vm->typedLetters().join(',').toStdString();
    ASSERT_TRUE(h.click(QStringLiteral("typingFlipCard")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("typingBackFace")) != nullptr; }));
    ASSERT_TRUE(h.waitForAnimations());
    // The lookup finds visible items only, so these two lambdas tell which face the user sees even
    // if both exist.
    const auto frontShown = [&] { return h.find(QStringLiteral("typingPrompt")) != nullptr; };
    const auto backShown = [&] { return h.find(QStringLiteral("typingBackFace")) != nullptr; };
    ASSERT_FALSE(frontShown());
    auto* card = h.find(QStringLiteral("draggedCard_0"));
    ASSERT_NE(card, nullptr);
    const QPoint from = card->mapToScene(QPointF(card->width() / 2, card->height() - 30)).toPoint();
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, from);
    // Twelve moves of 5 units add up to 60 to the left, the distance that falls short of the
    // threshold in the test above.
    for (int i = 1; i <= 12; ++i) QTest::mouseMove(&h.view(), from + QPoint(-60 * i / 12, 0), 5);
    ASSERT_TRUE(h.waitFor([&] { return std::abs(card->x() + 60) < 12; })) << card->x();
    EXPECT_TRUE(frontShown());
    EXPECT_FALSE(backShown());
    EXPECT_EQ(h.text(QStringLiteral("typingPrompt")), vm->prompt());
    h.savePng(QStringLiteral("exercise_typing_drag_back"));
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, from + QPoint(-60, 0), 5);
    // The resting place and both faces are checked in one condition, so they must hold at the same
    // moment and not merely one after another.
    EXPECT_TRUE(h.waitFor([&] { return card->x() == 0 && backShown() && !frontShown(); }));
    EXPECT_TRUE(engine->calls.isEmpty()) << engine->calls.join(',').toStdString();
}

class LearningSessionMilestoneOverlayScreenTest : public LessonScreenFixture {};

TEST_F(LearningSessionMilestoneOverlayScreenTest, ShowsTheCountAndItsCheer) {
    engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(1, "house", "Haus")));
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h, QStringLiteral("termCard_0"))) << h.lastErrors().toStdString();
    // The overlay stays until the test has looked at it, however slow the machine.
    auto* lesson = h.find(QStringLiteral("flashcardsLearningScreen"))->property("viewModel").value<QObject*>();
    ASSERT_NE(lesson, nullptr);
    lesson->setProperty("milestoneDisplayMs", 600000);
    // Setting the milestone on the fake engine changes nothing on screen until notify() tells the
    // listeners.
    engine->milestone = LearningSessionMilestone{15};
    engine->notify();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("learning_milestone_overlay_counter")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("learning_milestone_overlay_counter")), QStringLiteral("15 in a row"));
    EXPECT_EQ(h.text(QStringLiteral("learning_milestone_overlay_subtitle")), QStringLiteral("Unstoppable!"));
    // The picture once the last of the four rings has started (the overlay then leaves by itself).
    EXPECT_TRUE(h.waitFor([&] {
        const auto started = h.findAll(QStringLiteral("milestoneRing"));
        // The size has to be checked first: all_of is true for an empty list, and the wait would
        // otherwise end before a ring exists.
        return started.size() == 4 &&
               std::all_of(started.begin(), started.end(), [](QQuickItem* r) { return r->property("started").toBool(); });
    }));
    h.savePng(QStringLiteral("lesson_milestone_overlay"));
    // The four rings load their animation and start 200 ms apart.
    const auto rings = h.findAll(QStringLiteral("milestoneRing"));
    ASSERT_EQ(rings.size(), 4);
    EXPECT_TRUE(h.waitFor([&] {
        return std::all_of(rings.begin(), rings.end(), [](QQuickItem* r) { return r->property("started").toBool(); });
    }));
    // With the breathing held still, the drawings themselves keep moving.
    for (auto* ring : rings) ring->setProperty("pulse", 0.0);
    // With the pulse fixed at 0 on each ring, a later picture that differs from this one shows the
    // drawings moving and not the rings changing size.
    const QImage before = h.grab();
    EXPECT_TRUE(h.waitFor([&] { return h.grab() != before; }));
}

class FirstLessonGuideScreenTest : public LessonScreenFixture {};

TEST_F(FirstLessonGuideScreenTest, PawTapsTheFirstCardAndASwipeEndsIt) {
    // Must be set before the lesson opens, because the guide picks its first step when it is
    // built.
    guide->enabled = true;
    engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(1, "house", "Haus")));
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h, QStringLiteral("guidePaw"))) << h.lastErrors().toStdString();
    auto* view = h.find(QStringLiteral("firstLessonGuide"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("step").toString(), QStringLiteral("tap"));
    EXPECT_TRUE(h.find(QStringLiteral("lessonGuideButton"))->property("shown").toBool());
    h.waitForAnimations();
    h.savePng(QStringLiteral("lesson_first_guide"));
    // Answering through the engine stands in for a swipe on the screen. The step is read directly
    // afterwards, so the guide has to follow the engine's notice without a delay.
    engine->rememberCard();
    EXPECT_EQ(view->property("step").toString(), QStringLiteral("done"));
}

// Needs no lesson screen: the guide is placed in a small scene with a card behind it and driven
// through its steps object. The clock is moved by hand, so the second between the flip and the
// swipe hint takes no real time.
class OnboardingGuideScreenTest : public test::TempDirTest {};

TEST_F(OnboardingGuideScreenTest, HandAndHintFollowTheStepAndHideWhenRead) {
    auto timers = std::make_shared<test::ManualDebounceTimers>();
    debounceTimersPod.overrideWith(timers);
    auto steps = std::make_shared<OnboardingGuideSteps>();
    onboardingGuidePod.overrideWith(steps);
    // Declared before the harness so that it is destroyed after it. The scene keeps a pointer to
    // this state as long as it lives.
    FlashcardsStackState stackState;
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    property QtObject stack
    color: Theme.colors.background
    DecoratedFlashcard { x: 24; y: 80; width: parent.width - 48; height: 420 }
    OnboardingGuide { anchors.fill: parent; stackState: parent.stack }
})", {{QStringLiteral("stack"), QVariant::fromValue<QObject*>(&stackState)}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("onboardingGuideHint")), QStringLiteral("Tap the card to see its translation"));
    EXPECT_NE(h.find(QStringLiteral("onboardingGuideHand")), nullptr);
    steps->afterFlip();
    // The swipe hint follows the flip by 1000 ms, and this moves the clock exactly that far.
    timers->advance(1000);
    EXPECT_TRUE(h.waitFor([&] {
        return h.text(QStringLiteral("onboardingGuideHint")) ==
               QStringLiteral("Swipe right if you know the word, left if you don't. 5 words to go");
    }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("onboarding_guide_swipe"));
    steps->afterSwipe();
    // only visible items are found
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("onboardingGuide")) == nullptr; }));
    // The guide item still exists once it has been read. The wait above found nothing because the
    // item is hidden, while findAll counts hidden ones too.
    EXPECT_EQ(h.findAll(QStringLiteral("onboardingGuide")).size(), 1);
}

}  // namespace
}  // namespace tavirol
