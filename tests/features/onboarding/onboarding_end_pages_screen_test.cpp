// The last onboarding pages in the root view, offscreen with the English table and reduced
// motion: the word map and Continue, the high five's two faces, the mascot pages, the
// first pick's instruction, the reminder modes and the hour, the widget's introduction and
// guide, the rating's second button, the sign-up success's end, and a picture of each.
#include "../dictionary_pick_terms/fake_dictionary_words_source.h"
#include "fake_onboarding_end_services.h"
#include "features/dictionary_pick_terms/dictionary_pick_terms_controller.h"
#include "features/onboarding/pages/onboarding_end_models.h"
#include "features/universe_map/widgets/word_universe_map.h"
#include "onboarding_page_support.h"
#include "support/fake_reduced_motion.h"
#include "support/screen_harness.h"
#include "shared/extensions/device_size.h"

#include <QTest>
#include <QQuickItem>

namespace tavirol::test {
namespace {

// Each test builds its own ScreenHarness after SetUp has replaced the pods, so the pods hold the
// test's objects before the root view loads. Tests then drive the page by object name and compare
// what it shows with t(), and what it asked for with the calls recorded in end.
class OnboardingEndPagesScreenTest : public OnboardingPageTest {
protected:
    // The base fixture is set up first, so if it fills one of these pods too, the override made
    // here is the one that counts.
    void SetUp() override {
        OnboardingPageTest::SetUp();
        // The page's translator and t() both read the same i18n service, so the expected texts
        // follow the loaded table and need no copy in the tests.
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
        // The same object goes into the pod and stays in the fixture. That shared ownership lets a
        // test read the calls a page made and keeps them readable while the view is alive.
        end = std::make_shared<RecordingEndServices>();
        onboardingEndServicesPod.overrideWith(end);
    }
    // Loads the root view first, then moves to the step and waits for its page item and for the
    // animations to end. It gives up with false at the first failure, so callers assert on it and
    // print the harness errors. It loads the view anew, so a test already showing a page moves on
    // with showStep instead.
    bool open(ScreenHarness& h, OnboardingStep step) {
        if (!h.loadRootView()) return false;
        showStep(step);
        // The page item is named after the step's route, not after the step: mascotMotivation is
        // found as page_onboardingMascotMotivation.
        const QString page = QStringLiteral("page_") + RouteNames::name(OnboardingSteps::routeName(step));
        if (!h.waitFor([&] { return h.find(page) != nullptr; })) return false;
        h.waitForAnimations();
        return true;
    }
    // Gives the view model Spanish as the origin language and English as the translation language.
    // The tests that need the answers call it before open, so the page finds both languages when
    // it is built.
    void answered() {
        vm().setOriginLanguage(pageLanguage("es", QStringLiteral("ES"), "Spanish (Spain)"));
        vm().setTranslationLanguage(pageLanguage("en", QStringLiteral("US"), "English (US)"));
    }
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }
    std::shared_ptr<RecordingEndServices> end;
};

TEST_F(OnboardingEndPagesScreenTest, WordMapShowsTheUniverseMapAndContinues) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::universeMapIntro)) << h.lastErrors().toStdString();
    // Without the word-lands map the page's word map is the universe map.
    ASSERT_NE(h.find(QStringLiteral("onboardingWordMap")), nullptr);
    // The map item is waited for on its own, because the page around it may be there earlier.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("wordUniverseMap")) != nullptr; }));
    QQuickItem* map = h.find(QStringLiteral("wordUniverseMap"));
    // The state comes out of a QVariant, which yields null when the property holds another type.
    // The assertion below stops the test before such a pointer is used.
    auto* state = map->property("state").value<WordUniverseMapState*>();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->hasWords());
    // Under reduced motion the opening zoom ends at once.
    ASSERT_TRUE(h.waitFor([&] { return state->isIntroFinished(); }));
    // The scale is read only after the intro has finished, since before that it could still be a
    // value on the way to 1.85.
    EXPECT_NEAR(state->controller()->scale(), 1.85, 1e-6);
    EXPECT_EQ(h.find(QStringLiteral("wordUniverseTopFade")), nullptr) << "no top fade here";
    EXPECT_EQ(h.text(QStringLiteral("universeMapTitle")), t("onboarding.universe_map.title"));
    EXPECT_FALSE(h.find(QStringLiteral("onboardingBackButton"))) << "no way back from the map";
    h.waitForAnimations();
    h.savePng(QStringLiteral("onboarding_universe_map_intro"));
    // The click only starts the move, so the recorded "next" is waited for. Exactly one is
    // expected: a doubled call would leave the count at 2 and fail.
    ASSERT_TRUE(h.click(QStringLiteral("universeMapContinue")));
    EXPECT_TRUE(h.waitFor([&] { return end->count(QStringLiteral("next")) == 1; }));
}

TEST_F(OnboardingEndPagesScreenTest, HighFiveTurnsTheStreakPageOnce) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::streakInfo)) << h.lastErrors().toStdString();
    // The missing submit area marks the first face of the page; its arrival after the tap marks
    // the second.
    EXPECT_EQ(h.find(QStringLiteral("onboardingSubmitArea")), nullptr) << "Continue waits for the high five";
    EXPECT_EQ(h.text(QStringLiteral("streakHighFiveTitle")), t("onboarding.streak_info.high_five_title"));
    h.savePng(QStringLiteral("onboarding_streak_before"));
    ASSERT_TRUE(h.click(QStringLiteral("highFiveTap")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("onboardingSubmitArea")) != nullptr; }));
    h.click(QStringLiteral("highFiveTap"));  // hidden now: nothing counts
    // The whole list is compared, in order. Had the second tap counted, its sounds and haptics
    // would be appended here and the lists would differ.
    EXPECT_EQ(end->calls, (QStringList{"mascot sound", "heavy", "streak sound later"}));
    EXPECT_EQ(h.text(QStringLiteral("streakMessage")), t("onboarding.streak_info.message"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("onboarding_streak_after"));
}

TEST_F(OnboardingEndPagesScreenTest, MascotPages) {
    answered();
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::mascotIntro)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("mascotGreeting")), t("onboarding.mascot_intro.greeting"));
    auto* stage = h.find(QStringLiteral("mascotFetchStage"));
    ASSERT_TRUE(stage);
    h.savePng(QStringLiteral("onboarding_mascot_intro"));

    // The second mascot page is reached inside the same view, so this also covers the change from
    // one step to the next, not just a fresh load.
    showStep(OnboardingStep::mascotMotivation);
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_onboardingMascotMotivation")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("onboardingCountUpPercent")), "78%") << "reduced motion shows the end at once";
    h.savePng(QStringLiteral("onboarding_mascot_motivation"));
}

TEST_F(OnboardingEndPagesScreenTest, PickShowsTheInstructionUntilSevenArePicked) {
    // Both pods of the word picker are replaced before the harness exists, so the grid never
    // starts on other sources. Nine words are enough to pick seven and still have cards left
    // untouched.
    auto words = std::make_shared<FakeDictionaryWordsSource>();
    words->searchPages[1] = page(test::words(1, 9), false, 1);
    dictionaryWordsSourcePod.overrideWith(words);
    pickTermsStorePod.overrideWith(std::make_shared<FakePickTermsStore>());
    source->fallback.count = 0;  // nothing preloaded: the grid searches by itself
    answered();
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::pickTerms)) << h.lastErrors().toStdString();
    // The cards come from a search, so clicks must wait until all nine are built; a card that is
    // not there yet cannot be clicked.
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("pickTermsCardWord")).size() >= 9; }));
    // Builds a card's object name from the number in its sense id and the backend code of the noun
    // category, so card(9) is the card of sense_9.
    const auto card = [](int i) {
        return QStringLiteral("pickTermsCard_sense_%1_").arg(i) + TermLexicalCategories::backendCode(TermLexicalCategory::noun);
    };
    EXPECT_EQ(h.text(QStringLiteral("pickTermsInstruction")), "Pick <b>7 words</b> you'd like to learn first");
    // A pick turns its card over in place; the other cards stay the items they were, so a
    // tap on the next card while the grid refreshes is not lost with a rebuilt card.
    QQuickItem* const ninth = h.find(card(9));
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(h.click(card(i)));
    // Compares the pointer from before the picks with the item found now. They match only if the
    // grid kept the item, since a rebuilt card would be a different object even with the same name
    // and word.
    EXPECT_EQ(h.find(card(9)), ninth) << "the picks rebuilt the grid";
    EXPECT_FALSE(h.find(QStringLiteral("pickTermsSubmitButton"))->isEnabled()) << "three of seven";
    h.savePng(QStringLiteral("onboarding_pick_terms_few"));
    // A refresh of the grid's state between press and release (the dictionaries reporting a
    // change, a pick) keeps the card under the finger: the tap counts.
    auto* grid = h.find(QStringLiteral("pickTermsGrid"));
    ASSERT_TRUE(grid);
    // The grid exposes its controller as a plain QObject. The cast gives null for any other class,
    // and the test needs the real type to emit its signal and read the count.
    auto* controller = qobject_cast<DictionaryPickTermsController*>(grid->property("controller").value<QObject*>());
    ASSERT_TRUE(controller);
    // Three cards are picked already, so picks 4 to 7 bring the count to the seven the submit
    // button asks for.
    for (int i = 4; i <= 7; ++i) {
        SCOPED_TRACE(i);
        auto* item = h.find(card(i));
        ASSERT_TRUE(item);
        // The mouse events take positions in the view, so the card's centre is mapped to the scene
        // first. It is worked out anew for each card from the item found in this round.
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // Press and release are sent separately, because a complete click would leave no room to
        // refresh the grid between them.
        QTest::mousePress(&h.view(), Qt::LeftButton, Qt::NoModifier, centre);
        emit controller->stateChanged();
        QTest::mouseRelease(&h.view(), Qt::LeftButton, Qt::NoModifier, centre);
        // The count must equal i after each round, for example 4 after the first. A tap lost in
        // the refresh would leave it at i - 1 and the trace would name the card.
        ASSERT_TRUE(h.waitFor([&] { return controller->pickedCount() == i; })) << controller->pickedCount();
    }
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("pickTermsSubmitButton"))->isEnabled(); }));
    EXPECT_TRUE(h.text(QStringLiteral("pickTermsInstruction")).startsWith("Great choice!"));
    // The submit keeps 24 from both sides of the page.
    auto* submit = h.find(QStringLiteral("onboardingPickTermsSubmit"));
    ASSERT_TRUE(submit);
    // The margins are measured in scene coordinates, so they hold against the root's edges however
    // deeply the submit is nested.
    const QRectF box = submit->mapRectToScene(QRectF(0, 0, submit->width(), submit->height()));
    EXPECT_DOUBLE_EQ(box.left(), 24);
    EXPECT_DOUBLE_EQ(h.root()->width() - box.right(), 24);
}

TEST_F(OnboardingEndPagesScreenTest, ReminderModesAndTheHour) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::notificationsSchedule)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.find(QStringLiteral("reminderHourSlider")), nullptr) << "no slider in smart mode";
    h.savePng(QStringLiteral("onboarding_reminders_smart"));
    ASSERT_TRUE(h.click(QStringLiteral("reminderModeFixed")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("reminderHourSlider")) != nullptr; }));
    // Fixed mode opens at 11:00 before anything is dragged, so the later 24:00 can only come from
    // the drag.
    EXPECT_EQ(h.text(QStringLiteral("reminderModeFixedTrailing")), "11:00");
    // The user drags the knob past the slider's right end: the hour, its label and the knob
    // all reach 24.
    auto* slider = h.find(QStringLiteral("dailyTimeSliderControl"));
    auto* knob = h.find(QStringLiteral("dailyTimeSliderThumb"));
    ASSERT_TRUE(slider && knob);
    // The distance would bring the knob's left edge to the slider's right end, which is further
    // than the knob can go. With a slider 300 wide and a knob 40 wide at x 100, the drag is 200,
    // while the knob comes to rest after 152, at x 252. The overshoot shows that the value stops
    // at 24.
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("dailyTimeSliderThumb"), static_cast<int>(slider->width() - knob->x()), 12, 16));
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("reminderModeFixedTrailing")) == "24:00"; }));
    h.waitForAnimations();
    EXPECT_EQ(slider->property("value").toInt(), 24);
    // The knob's right edge rests 8 before the slider's end, with one unit of tolerance. The
    // animations must be over, or the knob could be caught on its way.
    EXPECT_NEAR(knob->x() + knob->width(), slider->width() - 8, 1.0) << "the knob sits at the right end";
    // The value, the label and the knob's place depend on each other, so a binding loop is looked
    // for by name; other QML warnings do not fail this check.
    EXPECT_TRUE(h.qmlWarnings().filter(QStringLiteral("Binding loop")).isEmpty()) << h.qmlWarnings().join('\n').toStdString();
    h.savePng(QStringLiteral("onboarding_reminders_fixed_24"));
}

TEST_F(OnboardingEndPagesScreenTest, WidgetIntroTurnsIntoTheGuideAndBack) {
    answered();
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::homeWidgetIntro)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("onboardingTitle")), t("onboarding.homeWidget.title"));
    ASSERT_TRUE(h.find(QStringLiteral("homeWidgetExample")));
    h.savePng(QStringLiteral("onboarding_home_widget_intro"));

    ASSERT_TRUE(h.click(QStringLiteral("onboardingSubmitButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("homeWidgetGuide")) != nullptr; }));
    // Only the first two calls are compared: the request to pin comes before the question whether
    // the widget was placed. Calls after these are left open.
    EXPECT_EQ(end->calls.mid(0, 2), (QStringList{"pin onboarding", "placed?"}));
    EXPECT_EQ(h.text(QStringLiteral("onboardingTitle")), t("home_widget.guide.ios_1"));
    // The guide is a state of the same page, not a page of its own, so the route must not change
    // with the title. That is why going back below is checked by the intro item as well as by the
    // route.
    EXPECT_EQ(route(), QStringLiteral("onboardingHomeWidget"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("onboarding_home_widget_guide"));

    ASSERT_TRUE(h.click(QStringLiteral("onboardingBackButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("homeWidgetIntro")) != nullptr; }));
    EXPECT_EQ(route(), QStringLiteral("onboardingHomeWidget")) << "back from the guide's first step keeps the page";
}

TEST_F(OnboardingEndPagesScreenTest, RatingShowsIRatedOnlyAfterTheRequest) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::appStoreReviewRequestAfterLesson)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.find(QStringLiteral("ratingIRated")), nullptr);
    // The first tap leaves the page where it is: it disables this button and brings in the second
    // one. Only the tap on that second button moves on.
    ASSERT_TRUE(h.click(QStringLiteral("ratingLeave")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("ratingIRated")) != nullptr; }));
    EXPECT_FALSE(h.find(QStringLiteral("ratingLeave"))->isEnabled());
    h.waitForAnimations();
    h.savePng(QStringLiteral("onboarding_rating_rated"));
    ASSERT_TRUE(h.click(QStringLiteral("ratingIRated")));
    EXPECT_TRUE(h.waitFor([&] { return end->count(QStringLiteral("next")) == 1; }));
}

// The measures of the last pages: the space above the rating's content, the space between
// the sign-up success's subtitle and its button, the reminder sky's rounded corners.
TEST_F(OnboardingEndPagesScreenTest, PagesKeepTheirSpacesAndCorners) {
    // Gives an item's rectangle in scene coordinates, so items with different parents can be
    // compared. Each block below has its own harness, which is gone before the next page is
    // loaded.
    const auto sceneBox = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    {
        ScreenHarness h;
        ASSERT_TRUE(open(h, OnboardingStep::appStoreReviewRequestAfterLesson)) << h.lastErrors().toStdString();
        auto* title = h.find(QStringLiteral("ratingTitle"));
        auto* bar = h.find(QStringLiteral("onboardingAppBar"));
        ASSERT_TRUE(title && bar);
        const double gap = deviceSizePod().screenContentLearnedTermsActionsSeparatorHeight();
        // The gap is measured from the title's parent, the box that holds the content, and not
        // from the title, whose own place in the box may differ.
        EXPECT_DOUBLE_EQ(sceneBox(title->parentItem()).top() - sceneBox(bar).bottom(), gap) << "the content starts under the bar";
    }
    {
        ScreenHarness h;
        ASSERT_TRUE(open(h, OnboardingStep::signUpSuccess)) << h.lastErrors().toStdString();
        auto* subtitle = h.find(QStringLiteral("signUpSuccessSubtitle"));
        auto* action = h.find(QStringLiteral("signUpSuccessAction"));
        ASSERT_TRUE(subtitle && action);
        EXPECT_DOUBLE_EQ(sceneBox(action).top() - sceneBox(subtitle).bottom(), 32);
    }
    {
        ScreenHarness h;
        ASSERT_TRUE(open(h, OnboardingStep::notificationsSchedule)) << h.lastErrors().toStdString();
        auto* sky = h.find(QStringLiteral("reminderSky"));
        auto* corners = h.find(QStringLiteral("reminderSkyCorners"));
        ASSERT_TRUE(sky && corners);
        // The item that draws the corners must cover the sky exactly, or the cut would fall beside
        // the sky's real corners.
        EXPECT_EQ(sceneBox(corners), sceneBox(sky));
        const QImage shot = h.grab();
        // The grabbed image may have more pixels than the scene has units. With an image 780 wide
        // over a root 390 wide the ratio is 2, so the local point (1, 1) of a sky at (24, 100) is
        // read at pixel (50, 202).
        const qreal ratio = shot.width() / h.root()->width();
        const auto colourAt = [&](QPointF local) {
            const QPointF p = sky->mapToScene(local) * ratio;
            return QColor(shot.pixel(qRound(p.x()), qRound(p.y()))).name();
        };
        const QString page = h.find(QStringLiteral("onboardingNotificationsScheduleScreen"))->property("background").value<QColor>().name();
        // A corner of radius 16 has its arc's centre at (16, 16). The point (1, 1) is 15 away on
        // both axes, about 21.2 in a straight line, so it lies outside the arc and must show the
        // page's colour.
        EXPECT_EQ(colourAt({1, 1}), page) << "a corner of radius 16 is cut";
        EXPECT_EQ(colourAt({sky->width() - 1, sky->height() - 1}), page);
        // Halfway across the width the point is clear of the corners. Without this check, a sky
        // that was not drawn at all would pass the two above.
        EXPECT_NE(colourAt({sky->width() / 2, 16}), page) << "the sky itself shows";
    }
}

// "Later" is drawn disabled while it moves on, and enabled again when the page stays.
TEST_F(OnboardingEndPagesScreenTest, WidgetLaterIsDisabledWhileLeaving) {
    answered();
    // The gate must be in place before the tap. It holds the answer to "next" open, which gives
    // the test time to look at the button while the page is leaving.
    end->nextGate = ScriptedPickTermsSource::makeGate();
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::homeWidgetIntro)) << h.lastErrors().toStdString();
    auto* later = h.find(QStringLiteral("onboardingSecondaryButton"));
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->isEnabled());
    ASSERT_TRUE(h.click(later));
    ASSERT_TRUE(h.waitFor([&] { return end->count(QStringLiteral("next")) == 1; }));
    EXPECT_FALSE(later->isEnabled());
    // A second tap during the wait must not ask to move on again. The click's result is ignored,
    // because only the count of recorded calls matters.
    h.click(later);
    EXPECT_EQ(end->count(QStringLiteral("next")), 1);
    // Finishing the gate ends the wait without a change of page, so the same item is still there
    // and must become enabled again.
    end->nextGate->finish();
    EXPECT_TRUE(h.waitFor([&] { return later->isEnabled(); }));
}

TEST_F(OnboardingEndPagesScreenTest, SignUpSuccessRefusesBackAndFinishes) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::signUpSuccess)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("signUpSuccessTitle")), t("onboarding.lesson.intro.title"));
    h.savePng(QStringLiteral("onboarding_sign_up_success"));
    // Escape triggers the back action here. The harness settles before the route is read, so that
    // a page change would have had time to show.
    QTest::keyClick(&h.view(), Qt::Key_Escape);
    h.settle();
    EXPECT_EQ(route(), QStringLiteral("onboardingSignUpSuccess")) << "the back action does nothing";
    ASSERT_TRUE(h.click(QStringLiteral("signUpSuccessAction")));
    EXPECT_TRUE(h.waitFor([&] { return end->count(QStringLiteral("next")) == 1; }));
}

}  // namespace
}  // namespace tavirol::test
