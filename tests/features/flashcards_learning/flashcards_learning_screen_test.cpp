// The lesson screen drawn: five cards at their depths with "0/5", a turned card, a drag to the
// right tinting the screen, and the lesson settings page.
#include "core/navigation/app_navigation.h"
#include "features/flashcards_learning/flashcards_learning_view_model.h"
#include "shared/components/practice_card.h"
#include "support/fake_lesson_engine.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

class FlashcardsLearningScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        const char* words[][3] = {{"house", "Haus", "The house is big."}, {"tree", "Baum", ""}, {"cat", "Katze", ""},
                                  {"dog", "Hund", ""}, {"sun", "Sonne", ""}};
        for (int i = 4; i >= 0; --i)
            engine->stack.push_back(std::make_shared<OriginFirstCard>(
                test::lessonTerm(i + 1, words[i][0], words[i][1], words[i][2])));
        engine->planned = 5;
        // The profile builds the API clients, which read their addresses from the environment;
        // none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    bool openLesson(test::ScreenHarness& h) {
        if (!h.loadRootView()) return false;
        appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning"));
        return h.waitFor([&] { return h.find(QStringLiteral("termCard_0")) != nullptr; });
    }

    std::shared_ptr<test::FakeLessonEngine> engine;
};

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
