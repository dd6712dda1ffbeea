// The lesson screen drawn: five cards at their depths with "0/5", a turned card, a drag to the
// right tinting the screen, the lesson settings page, the details button, the pile's entrance,
// the swipe label's and the tint's motion read at set moments, the terms whose respellings
// are asked for ahead, and the exercise cards' fly-out.
#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning/flashcards_learning_view_model.h"
#include "features/term_view/term_sheets.h"
#include "shared/components/open_term_view_sheet.h"
#include "shared/components/practice_card.h"
#include "platform/haptics.h"
#include "support/fake_haptics.h"
#include "support/manual_animation_clock.h"
#include "support/fake_lesson_engine.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QQuickItem>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

class FlashcardsLearningScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        makeEngine();
        // The profile builds the API clients, which read their addresses from the environment;
        // none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    // A fresh engine of five term cards, "house" on top.
    void makeEngine() {
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        const char* words[][3] = {{"house", "Haus", "The house is big."}, {"tree", "Baum", ""}, {"cat", "Katze", ""},
                                  {"dog", "Hund", ""}, {"sun", "Sonne", ""}};
        for (int i = 4; i >= 0; --i)
            engine->stack.push_back(std::make_shared<OriginFirstCard>(
                test::lessonTerm(i + 1, words[i][0], words[i][1], words[i][2])));
        engine->planned = 5;
    }
    bool openLesson(test::ScreenHarness& h) {
        if (!h.loadRootView()) return false;
        appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning"));
        return h.waitFor([&] { return h.find(QStringLiteral("termCard_0")) != nullptr; });
    }

    FlashcardsLearningViewModel* viewModelOf(test::ScreenHarness& h) {
        auto* page = h.find(QStringLiteral("flashcardsLearningScreen"));
        return page ? qobject_cast<FlashcardsLearningViewModel*>(page->property("viewModel").value<QObject*>()) : nullptr;
    }

    std::shared_ptr<test::FakeLessonEngine> engine;
};

TermInformation detailsOf(const QString& text, const QString& translation) {
    TermInformation i;
    i.id = 50;
    i.text = text;
    i.language = QStringLiteral("en");
    i.translation = translation;
    i.translationLanguage = QStringLiteral("de");
    i.definition = QStringLiteral("A building for people to live in.");
    i.example = QStringLiteral("The house is big.");
    return i;
}

// The details button: enabled only for a top card whose term has linked details and while
// nothing blocks; its press opens the details sheet of that term and clicks; a disabled press
// reaches nothing.
TEST_F(FlashcardsLearningScreenTest, DetailsButtonOpensTheTermsDetailsSheet) {
    struct Case {
        const char* name;
        std::function<void(test::FakeLessonEngine&)> top;
        bool enabled;
    };
    const auto withDetails = [](test::FakeLessonEngine& e) {
        WordRef term = test::lessonTerm(1, "house", "Haus", "The house is big.");
        term->information = detailsOf(QStringLiteral("house"), QStringLiteral("Haus"));
        e.stack.back() = std::make_shared<OriginFirstCard>(term);
    };
    const Case cases[] = {
        {"term with details", withDetails, true},
        {"term without details", [](test::FakeLessonEngine&) {}, false},
        {"exercise card without a single term",
         [](test::FakeLessonEngine& e) {
             WordRef a = test::lessonTerm(21, "sun", "Sonne");
             WordRef b = test::lessonTerm(22, "moon", "Mond");
             a->information = detailsOf(QStringLiteral("sun"), QStringLiteral("Sonne"));
             e.stack.back() = std::make_shared<MatchPairsCard>(std::vector<WordRef>{a, b});
         },
         false},
        {"busy",
         [&withDetails](test::FakeLessonEngine& e) {
             withDetails(e);
             e.completing = true;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine();
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
        c.top(*engine);
        auto sheets = std::make_shared<TermSheets>();
        termSheetPresenterPod.overrideWith(sheets);
        auto haptics = std::make_shared<test::FakeHaptics>();
        hapticsPod.overrideWith(haptics);
        test::ScreenHarness h;
        ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
        appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning"));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("lessonDetailsButton")) != nullptr; }));
        QQuickItem* button = h.find(QStringLiteral("lessonDetailsButton"));
        EXPECT_EQ(button->isEnabled(), c.enabled);
        EXPECT_NEAR(button->opacity(), c.enabled ? 1.0 : 0.3, 1e-9);
        ASSERT_TRUE(h.click(button));
        if (c.enabled) {
            ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termInformationViewSheet")) != nullptr; }));
            ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("termTitle")) == QStringLiteral("House"); }))
                << h.text(QStringLiteral("termTitle")).toStdString();
            // the button's selection click and the light one every sheet opens with
            EXPECT_EQ(haptics->calls, (QStringList{QStringLiteral("light"), QStringLiteral("selection")}));
            h.waitForAnimations();
            h.savePng(QStringLiteral("lesson_details_sheet"));
        } else {
            h.settle();
            EXPECT_EQ(h.findAll(QStringLiteral("termInformationViewSheet")).size(), 0);
            EXPECT_TRUE(haptics->calls.isEmpty());
        }
    }
}

TEST_F(FlashcardsLearningScreenTest, FiveCardsShowThreeAtTheirDepths) {
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h)) << h.lastErrors().toStdString();
    const QList<std::pair<QString, double>> depths{{"stackCard_0", 1.0}, {"stackCard_1", 0.85}, {"stackCard_2", 0.7}};
    for (const auto& [name, scale] : depths) {
        auto* slot = h.find(name);
        ASSERT_NE(slot, nullptr) << name.toStdString();
        EXPECT_NEAR(slot->property("depthScale").toDouble(), scale, 1e-9) << name.toStdString();
    }
    EXPECT_EQ(h.findAll(QStringLiteral("stackCard_3")).size(), 0);
    auto* progress = h.find(QStringLiteral("lessonProgress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->property("label").toString(), QStringLiteral("0/5"));
    EXPECT_EQ(h.find(QStringLiteral("termFaceTitle"))->property("text").toString(), QStringLiteral("House"));  // shown sentence-cased
    h.waitForAnimations();  // the pile's entrance is over
    h.savePng(QStringLiteral("lesson_cards"));
}

TEST_F(FlashcardsLearningScreenTest, TapTurnsTheTopCardToItsBack) {
    engine->stack.back() = std::make_shared<OriginFirstCard>(
        test::lessonTerm(1, "house", "Haus", "The house is big and the house is old."));
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h)) << h.lastErrors().toStdString();
    auto* card = h.find(QStringLiteral("termCard_0"));
    // Off the texts: a tap on a text speaks it and does not turn the card.
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, 24)).toPoint());
    ASSERT_TRUE(h.waitFor([&] { return !card->property("frontShows").toBool(); }));
    h.waitForAnimations();  // the bounce settles
    auto* page = h.find(QStringLiteral("flashcardsLearningScreen"));
    auto* vm = qobject_cast<FlashcardsLearningViewModel*>(page->property("viewModel").value<QObject*>());
    ASSERT_NE(vm, nullptr);
    EXPECT_FALSE(vm->stackState().frontSide());
    h.savePng(QStringLiteral("lesson_card_back"));
}

TEST_F(FlashcardsLearningScreenTest, DragRightPastTheThresholdRemembers) {
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h)) << h.lastErrors().toStdString();
    auto* card = h.find(QStringLiteral("termCard_0"));
    const QPoint from = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
    auto* window = &h.view();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 12; ++i) QTest::mouseMove(window, from + QPoint(i * 10, 0), 5);
    auto* page = h.find(QStringLiteral("flashcardsLearningScreen"));
    auto* vm = qobject_cast<FlashcardsLearningViewModel*>(page->property("viewModel").value<QObject*>());
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->stackState().direction(), QStringLiteral("right"));
    EXPECT_EQ(h.find(QStringLiteral("swipeLabel"))->property("text").toString(), QStringLiteral("Remember"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("lesson_drag_right"));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(120, 0));
    ASSERT_TRUE(h.waitFor([&] { return engine->calls.contains(QStringLiteral("remember")); }));
    EXPECT_EQ(vm->progressLabel(), QStringLiteral("1/5"));
}

TEST_F(FlashcardsLearningScreenTest, SettingsPageAppliesOnClose) {
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.click(QStringLiteral("lessonSettingsButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("flashcardsLearningSettingsScreen")) != nullptr; }));
    h.savePng(QStringLiteral("lesson_settings"));
    ASSERT_TRUE(appNavigationPod().pop());
    ASSERT_TRUE(h.waitFor([&] { return engine->calls.contains(QStringLiteral("applyChangedSettings")); }));
}

// Where an item's own top-left and bottom-centre are drawn in the window.
QPointF topLeft(QQuickItem* item) { return item->mapToScene(QPointF(0, 0)); }
QPointF bottomCentre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height())); }

// The pile enters once: from 100 lower over 500 ms, stretched up from its bottom centre from
// 0.2 to 1 high and faded in over 250 ms, all ease-out-cubic. Read at set moments of a hand-
// driven animation clock.
TEST_F(FlashcardsLearningScreenTest, ThePileEntersFromBelowStretchedUpAndFadedIn) {
    test::ManualAnimationClock clock;
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h)) << h.lastErrors().toStdString();
    QQuickItem* pile = h.find(QStringLiteral("termFlashcardsStack"));
    ASSERT_NE(pile, nullptr);
    const QPointF place = pile->parentItem()->mapToScene(pile->position());
    const double height = pile->height();
    struct Moment {
        qint64 ms;
        double opacity, yScale, shift;
    };
    // ease-out-cubic: 1 - (1 - p)^3.
    const Moment moments[] = {
        {0, 0.0, 0.2, 100.0},
        {125, 0.875, 0.9, 42.1875},  // p 0.5 of the fade and the stretch, 0.25 of the move
        {125, 1.0, 1.0, 12.5},       // 250 ms: fade and stretch done, the move at 0.5
        {250, 1.0, 1.0, 0.0},        // 500 ms
    };
    for (const Moment& m : moments) {
        clock.advanceBy(m.ms);
        SCOPED_TRACE(m.shift);
        EXPECT_NEAR(pile->opacity(), m.opacity, 1e-3);
        EXPECT_NEAR(bottomCentre(pile).y(), place.y() + height + m.shift, 0.05);
        EXPECT_NEAR(bottomCentre(pile).x(), place.x() + pile->width() / 2, 0.05);
        EXPECT_NEAR(topLeft(pile).y(), place.y() + height * (1 - m.yScale) + m.shift, 0.05);
    }
    EXPECT_NEAR(topLeft(pile).y(), place.y(), 0.05);
}

// A drag past the threshold brings the label in (a linear fade and a rise from 150 lower with
// ease-out-expo, 150 ms each) and spreads the strong green from the centre: a radial gradient
// whose radius grows to 1.75 times the shorter side over 200 ms, and shrinks back over 200 ms
// once the drag comes back below the threshold.
TEST_F(FlashcardsLearningScreenTest, TheSwipeLabelRisesAndTheTintSpreadsAtTheirPace) {
    test::ManualAnimationClock clock;
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h)) << h.lastErrors().toStdString();
    clock.advanceBy(600);  // the entrance is over
    QQuickItem* card = h.find(QStringLiteral("termCard_0"));
    QQuickItem* pile = h.find(QStringLiteral("termFlashcardsStack"));
    QQuickItem* background = h.find(QStringLiteral("flashcardsStackBackground"));
    ASSERT_NE(background, nullptr);
    const double shorter = std::min(background->width(), background->height());
    const QPoint from = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 12; ++i) QTest::mouseMove(&h.view(), from + QPoint(i * 10, 0), 5);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("swipeLabel")) != nullptr; }));
    QQuickItem* label = h.find(QStringLiteral("swipeLabel"));
    const double labelPlace = pile->mapToScene(QPointF(0, 32)).y();
    struct Moment {
        qint64 ms;
        double labelOpacity, labelBelow, radiusShare;
    };
    const Moment moments[] = {
        {0, 0.0, 150.0, 0.0},
        {75, 0.5, 150.0 / 32, 0.375 * 1.75},  // ease-out-expo at 0.5: 1 - 2^-5
        {75, 1.0, 0.0, 0.75 * 1.75},
        {50, 1.0, 0.0, 1.75},
    };
    for (const Moment& m : moments) {
        clock.advanceBy(m.ms);
        SCOPED_TRACE(m.radiusShare);
        EXPECT_NEAR(label->opacity(), m.labelOpacity, 1e-3);
        EXPECT_NEAR(label->mapToScene(QPointF(0, 0)).y() - labelPlace, m.labelBelow, 0.3);
        EXPECT_NEAR(background->property("gradientRadius").toDouble(), m.radiusShare * shorter, 0.05);
    }
    EXPECT_EQ(background->property("centreColor").value<QColor>(), QColor(0xFF66DE5D));
    EXPECT_TRUE(h.find(QStringLiteral("flashcardsStackGradient")) != nullptr);
    h.savePng(QStringLiteral("lesson_drag_spread"));
    // Back below the threshold: the label goes at once, the gradient shrinks away.
    QTest::mouseMove(&h.view(), from + QPoint(30, 0), 5);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("swipeLabel")) == nullptr; }));
    clock.advanceBy(100);
    EXPECT_NEAR(background->property("gradientRadius").toDouble(), 0.5 * 1.75 * shorter, 0.05);
    clock.advanceBy(100);
    EXPECT_NEAR(background->property("gradientRadius").toDouble(), 0.0, 1e-6);
    EXPECT_EQ(h.find(QStringLiteral("flashcardsStackGradient")), nullptr);
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, from + QPoint(30, 0));
    h.settle();
    EXPECT_FALSE(engine->calls.contains(QStringLiteral("remember")));
}

// The respellings asked for ahead are those of the terms of every term card of the lesson
// (the three term kinds, visible or not), never those of the exercise cards.
TEST_F(FlashcardsLearningScreenTest, TheTermsOfEveryTermCardArePrefetched) {
    const auto term = [](std::int64_t id) { return test::lessonTerm(id, QStringLiteral("w%1").arg(id), "t"); };
    engine->stack = {
        std::make_shared<OriginFirstCard>(term(11)),  // lowest, far below the visible three
        std::make_shared<MatchPairsCard>(std::vector<WordRef>{term(6), term(7)}),
        std::make_shared<OneOfFourTermCard>(std::vector<WordRef>{term(4), term(8), term(9), term(10)}),
        std::make_shared<TypingModeCard>(term(5)),
        std::make_shared<SoundOnlyCard>(term(3)),
        std::make_shared<TranslationFirstCard>(term(2)),
        std::make_shared<OriginFirstCard>(term(1)),
    };
    engine->planned = 7;
    test::ScreenHarness h;
    ASSERT_TRUE(openLesson(h)) << h.lastErrors().toStdString();
    const auto prefetched = [&] {
        const auto all = h.findAll(QStringLiteral("lessonSoundsLikePrefetch"));
        QList<qint64> ids;
        if (all.size() != 1) return ids;
        for (const QVariant& v : all.first()->property("termIds").toList()) ids << v.toLongLong();
        return ids;
    };
    EXPECT_EQ(prefetched(), (QList<qint64>{11, 3, 2, 1}));
    engine->rememberCard();
    EXPECT_EQ(prefetched(), (QList<qint64>{11, 3, 2}));
}

// The exercise cards' fly-out after a finished answer: to 1.8 and -0.1 of the card's size
// over 300 ms and a fade to 0.4 over 220 ms, both ease-in-out-cubic; read at set moments.
class FlashcardSuccessExitAnimationScreenTest : public test::TempDirTest {};

TEST_F(FlashcardSuccessExitAnimationScreenTest, FliesOffRightAndUpWhileFading) {
    test::ManualAnimationClock clock;
    test::ScreenHarness h(QSize(600, 500));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 600; height: 500; color: "white"
    Rectangle {
        id: frame
        objectName: "exitingCard"
        property bool leaving: false
        x: 50; y: 100; width: 200; height: 300; radius: 24; color: "#2F54E2"
        transform: FlashcardSuccessExitAnimation { card: frame; leaving: frame.leaving }
    }
})")) << h.lastErrors().toStdString();
    QQuickItem* card = h.find(QStringLiteral("exitingCard"));
    ASSERT_NE(card, nullptr);
    card->setProperty("leaving", true);
    // ease-in-out-cubic: 4p^3 below 0.5, else 1 - (2 - 2p)^3 / 2.
    const auto ease = [](double p) { return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2; };
    qint64 previous = 0;
    for (const qint64 at : {0, 110, 150, 220, 300}) {
        clock.advanceBy(at - previous);
        previous = at;
        SCOPED_TRACE(at);
        const double move = ease(at / 300.0);
        EXPECT_NEAR(topLeft(card).x(), 50 + 200 * 1.8 * move, 0.05);
        EXPECT_NEAR(topLeft(card).y(), 100 - 300 * 0.1 * move, 0.05);
        EXPECT_NEAR(card->opacity(), 1 - 0.6 * ease(std::min(1.0, at / 220.0)), 1e-3);
        if (at == 150) h.savePng(QStringLiteral("exercise_card_exit"));
    }
    // Put back at once.
    card->setProperty("leaving", false);
    EXPECT_NEAR(topLeft(card).x(), 50, 1e-6);
    EXPECT_NEAR(card->opacity(), 1, 1e-9);
}

struct ReadyInputs final : PracticeCardInputs {
    std::vector<WordRef> terms;
    LearningCourse course() const override {
        return LearningCourse::create(QStringLiteral("en"), QStringLiteral("en-de"), QStringLiteral("de"));
    }
    std::vector<WordRef> deck() const override { return terms; }
    FlashcardLearningPreferences preferences() const override {
        FlashcardLearningPreferences p;
        p.deckFillingMode = FlashcardLearningDeckFillingMode::all;
        p.isUnlimitedSession = false;
        return p;
    }
};

// The whole road: home's practice card, the lesson with five right swipes, then the results.
TEST_F(FlashcardsLearningScreenTest, FromHomeThroughFiveSwipesToTheResults) {
    auto inputs = std::make_shared<ReadyInputs>();
    for (const auto& card : engine->stack) inputs->terms.push_back(card->word());
    practiceCardInputsPod.overrideWith(inputs);
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("practiceWordsLabel")) != nullptr; }))
        << (h.find(QStringLiteral("practiceCard")) ? h.find(QStringLiteral("practiceCard"))->property("model").value<QObject*>()->property("face").toString().toStdString() : "no card");
    EXPECT_EQ(h.text(QStringLiteral("practiceWordsLabel")), QStringLiteral("Practise 5 words"));
    // The card's tap (the card may lie under the tab bar in this window while the sheet settles).
    QObject* practice = h.find(QStringLiteral("practiceCard"))->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(practice, "start"));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termCard_0")) != nullptr; }))
        << engine->calls.join(',').toStdString() << " at " << appNavigationPod().currentLocation().toStdString();
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("prepare 5")));
    for (int answered = 1; answered <= 5; ++answered) {
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termCard_0")) != nullptr; })) << answered;
        auto* card = h.find(QStringLiteral("termCard_0"));
        const QPoint from = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
        QTest::mousePress(&h.view(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 12; ++i) QTest::mouseMove(&h.view(), from + QPoint(i * 10, 0), 5);
        QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, from + QPoint(120, 0));
        ASSERT_TRUE(h.waitFor([&] { return engine->answered == std::size_t(answered); })) << answered;
    }
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().currentLocation().startsWith(QStringLiteral("/flashcards/learning/results")); }))
        << appNavigationPod().currentLocation().toStdString();
    EXPECT_TRUE(appNavigationPod().currentLocation().contains(QStringLiteral("sessionEnded=true")));
    EXPECT_EQ(engine->calls.count(QStringLiteral("remember")), 5);
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("endSession")));
}

}  // namespace
}  // namespace tavirol
