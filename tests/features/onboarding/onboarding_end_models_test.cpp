// The last onboarding pages' view models on recording fakes: the pick passed over once, the
// undo of the pick that spares older terms, the reminder submit in its order, "later" and
// the rating acting once, the restore decision, the high five, the count-up, the mascot's
// fallback word, the reminder hour and sky, and the widget's add falling back to the guide.
#include "fake_onboarding_end_services.h"
#include "features/onboarding/pages/onboarding_end_models.h"
#include "onboarding_page_support.h"

#include <QTest>
#include <QDateTime>
#include <QTimeZone>

namespace tavirol::test {
namespace {

// Adds the fake of the last pages' services to what the base fixture provides. Two recorders are
// therefore in play: end for these pages' own calls and services for the profile, reminder and
// permission calls of the shared flow.
class OnboardingEndModelsTest : public OnboardingPageTest {
protected:
    void SetUp() override {
        OnboardingPageTest::SetUp();
        // A new fake for each test, installed after the base set-up and before any model is built.
        // The fixture and the pod share the object, so changing a field of end changes what the
        // models get.
        end = std::make_shared<RecordingEndServices>();
        onboardingEndServicesPod.overrideWith(end);
    }
    std::shared_ptr<RecordingEndServices> end;
};

// A grid state of the onboarding's pick with `count` suggestions.
DictionaryPickTermsViewModelState pickGrid(int count, bool allShown, int target = 7) {
    // The suggestions have the keys k0, k1 and so on. allShown tells whether the search is
    // exhausted: only then is a count below the target final.
    DictionaryPickTermsViewModelState s;
    s.isOnboarding = true;
    s.targetCount = target;
    s.allSuggestionsShown = allShown;
    for (int i = 0; i < count; ++i) s.suggestions.push_back(ScriptedPickTermsSource::suggestion(QStringLiteral("k%1").arg(i)));
    return s;
}

TEST_F(OnboardingEndModelsTest, PickIsPassedOverOnceWhenTooFewTermsExist) {
    struct Case {
        const char* name;
        std::vector<DictionaryPickTermsViewModelState> states;
        int passes;
    };
    // The target is 7 throughout. Five suggestions with allShown set can never reach it, so the
    // page is passed over; five while still loading may yet grow. In the first case the count then
    // changes from 5 to 6, and even that must not cause a second pass.
    const Case cases[] = {
        {"five in all, then more states", {pickGrid(5, true), pickGrid(5, true), pickGrid(6, true)}, 1},
        {"five so far, still loading", {pickGrid(5, false)}, 0},
        {"loading, then five in all", {pickGrid(0, false), pickGrid(5, true), pickGrid(5, true)}, 1},
        {"seven in all", {pickGrid(7, true)}, 0},
        {"none at all", {pickGrid(0, true), pickGrid(0, true)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake lives for the whole test, so its lines are cleared for each case. The model is
        // built anew, because it remembers that it has already passed over the pick.
        end->calls.clear();
        OnboardingPickTermsModel model;
        for (const auto& s : c.states) model.stateSeen(s);
        // Lets work that the model has queued on the event loop run before the calls are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(end->count(QStringLiteral("pass over the pick")), c.passes);
        EXPECT_EQ(model.skipHandled(), c.passes > 0);
    }
}

TEST_F(OnboardingEndModelsTest, PickInstructionAndNewIds) {
    EXPECT_EQ(OnboardingPickTermsModel::instructionKey(false), "onboarding.pick_terms.instruction_few");
    EXPECT_EQ(OnboardingPickTermsModel::instructionKey(true), "onboarding.pick_terms.instruction_ready");
    OnboardingPickTermsModel model;
    EXPECT_EQ(model.instruction(), "Pick **7 words** you'd like to learn first") << "no grid yet: not complete";
    using Ids = std::vector<std::int64_t>;
    // The result is what the second list has and the first has not, in the second list's order: 9
    // stays before 7, so nothing is sorted. The last case shows that a different order alone makes
    // nothing new.
    EXPECT_EQ(OnboardingPickTermsModel::newIds({1, 4}, {1, 4, 9, 7}), (Ids{9, 7}));
    EXPECT_EQ(OnboardingPickTermsModel::newIds({}, {3}), (Ids{3}));
    EXPECT_EQ(OnboardingPickTermsModel::newIds({3, 5}, {5, 3}), Ids{}) << "a term seen before is never the pick's";
}

TEST_F(OnboardingEndModelsTest, BackFromTheMotivationDeletesOnlyThePickedTerms) {
    end->courseIds = {1, 2, 3, 4, 5, 6, 7, 8};  // 1 was there before the pick
    // The picked ids are held in a pod rather than in the page's model, so the motivation page can
    // undo a pick made on the page before it.
    onboardingPickedTermsPod().ids = {2, 3, 4, 5, 6, 7, 8};
    OnboardingPickTermsMotivationModel model;

    end->failDeleting = true;
    // The fake throws here, yet run returns normally: the model handles the error itself and keeps
    // the picked ids for another attempt.
    run(model.deletePicked());
    EXPECT_EQ(end->courseIds.size(), 8u) << "a failed deletion keeps every term";
    EXPECT_EQ(onboardingPickedTermsPod().ids.size(), 7u) << "and a second way back tries again";

    end->failDeleting = false;
    run(model.deletePicked());
    // Only the ids from the pod are sent. Id 1 is in the course but not in the pod, so it is the
    // one left over.
    EXPECT_EQ(end->calls.last(), "delete 2,3,4,5,6,7,8");
    EXPECT_EQ(end->courseIds, (std::vector<std::int64_t>{1})) << "the older term survives";
    EXPECT_TRUE(onboardingPickedTermsPod().ids.empty());

    end->calls.clear();
    // The successful deletion emptied the pod, so this call ends without reaching the service, not
    // even with an empty list.
    run(model.deletePicked());
    EXPECT_TRUE(end->calls.isEmpty()) << "nothing left to delete";
}

TEST_F(OnboardingEndModelsTest, MotivationContinueFollowsTheLessonPreparation) {
    OnboardingPickTermsMotivationModel model;
    // run wraps the coroutine's result in an optional, so the comparison also fails if no result
    // came back.
    EXPECT_EQ(run(model.onSubmit()), std::optional<bool>(true));
    end->lessonPrepared = false;
    EXPECT_EQ(run(model.onSubmit()), std::optional<bool>(false)) << "no lesson: the page stays";
}

TEST_F(OnboardingEndModelsTest, ReminderSubmitRunsInItsOrder) {
    struct Case {
        const char* name;
        bool smart;
        bool granted;
        QStringList firstCalls;
    };
    // The choice between smart and fixed is stored before the system is asked for permission. With
    // permission a reward is reported; a refusal leads to the dialog that points to the app
    // settings instead.
    const Case cases[] = {
        {"smart, allowed", true, true, {"smart 1", "permission", "reward other"}},
        {"fixed, allowed", false, true, {"smart 0", "permission", "reward other"}},
        {"smart, refused", true, false,
         {"smart 1", "permission", "settings dialog onboarding.notifications.dialog.allowNotifications"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case moved the flow on to the home widget page, so each case first goes
        // back to the reminder step. The calls this makes are cleared on the next line.
        showStep(OnboardingStep::notificationsSchedule);
        services->calls.clear();
        services->permissionGranted = c.granted;
        onboardingSmartRemindersPod().set(c.smart);
        OnboardingNotificationsScheduleModel model;
        run(model.runSubmit());
        // Only the first three lines are compared, because moving on to the next page may record
        // more after them.
        EXPECT_EQ(services->calls.mid(0, 3), c.firstCalls);
        EXPECT_EQ(route(), QStringLiteral("onboardingHomeWidget")) << "the flow goes on whatever the answer";
        EXPECT_FALSE(model.submitting());
    }
}

TEST_F(OnboardingEndModelsTest, ReminderModeHourAndSky) {
    OnboardingNotificationsScheduleModel model;
    EXPECT_TRUE(model.smart());
    EXPECT_EQ(model.hour(), 11) << "a fresh onboarding starts at 11";
    model.chooseSmart(true);
    EXPECT_EQ(end->count(QStringLiteral("select")), 0) << "the selected card does nothing";
    model.chooseSmart(false);
    EXPECT_FALSE(model.smart());
    EXPECT_EQ(end->count(QStringLiteral("select")), 1);
    // 24 is a valid hour of its own: it is stored and shown as 24, not turned into 0. The value
    // goes into the shared flow's state, which is why vm sees it.
    model.setHour(24);
    EXPECT_EQ(vm().state().notificationTime, 24);
    EXPECT_EQ(model.hourLabel(), "24:00");
    // The hour lives apart from the mode, so smart mode must not reset it to the default of 11.
    model.chooseSmart(true);
    model.chooseSmart(false);
    EXPECT_EQ(model.hour(), 24) << "switching to smart and back keeps the hour";

    struct Label { int hour; const char* text; };
    for (const Label l : {Label{6, "06:00"}, Label{11, "11:00"}, Label{20, "20:00"}, Label{24, "24:00"}})
        EXPECT_EQ(OnboardingNotificationsScheduleModel::hourLabelOf(l.hour), l.text);

    struct Sky { bool smart; int hour; int localHour; int shown; };
    // In smart mode the sky follows the clock but not below 6: at 3:30 it shows 6, at 14:30 it
    // shows 14. In fixed mode the clock is ignored and the chosen hour shows, so 20 stays 20 at
    // 3:30 and 24 stays 24.
    for (const Sky s : {Sky{true, 20, 3, 6}, Sky{true, 20, 14, 14}, Sky{false, 20, 3, 20}, Sky{false, 24, 23, 24}}) {
        // The clock is passed in as a value, so the result does not depend on when the test runs.
        const QDateTime now(QDate(2026, 3, 2), QTime(s.localHour, 30));
        EXPECT_EQ(OnboardingNotificationsScheduleModel::skyHourFor(s.smart, s.hour, now), s.shown)
            << s.smart << " " << s.hour << " at " << s.localHour;
    }
}

TEST_F(OnboardingEndModelsTest, LaterTwiceMovesOnOnce) {
    // The gate keeps nextStep unfinished, so the second tap really falls into the time when the
    // model is leaving. Without it the first step could be over before that tap.
    end->nextGate = ScriptedPickTermsSource::makeGate();
    OnboardingHomeWidgetModel model;
    model.later();
    ASSERT_TRUE(model.leaving());
    model.later();  // the second tap while leaving
    end->nextGate->finish();
    // leaving drops back to false once the step has finished, so waiting for this shows that the
    // whole action is done before the lines are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.leaving(); }, 5000));
    EXPECT_EQ(end->count(QStringLiteral("next")), 1);
    EXPECT_EQ(end->count(QStringLiteral("log later")), 1);
}

TEST_F(OnboardingEndModelsTest, AddAsksForThePinAndFallsBackToTheGuide) {
    struct Case {
        const char* name;
        bool offered;
        bool placed;
        std::optional<bool> answer;
        bool guideOpen;
    };
    // The pin request always comes first. Without an offer the answer depends on whether a widget
    // is already placed: if so the page counts as done, if not the answer is false and the guide
    // opens.
    const Case cases[] = {
        {"the system offers the widget", true, false, true, false},
        {"no offer, no widget yet", false, false, false, true},
        {"no offer, the widget already stands", false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        end->calls.clear();
        end->pinOffered = c.offered;
        end->widgetPlaced = c.placed;
        OnboardingHomeWidgetModel model;
        EXPECT_EQ(run(model.onSubmit()), c.answer);
        EXPECT_EQ(end->calls.first(), "pin onboarding");
        EXPECT_EQ(model.guideOpen(), c.guideOpen);
    }
}

TEST_F(OnboardingEndModelsTest, WidgetExamplesFollowTheLanguages) {
    OnboardingHomeWidgetModel model;
    ASSERT_EQ(model.examples().size(), 3) << "English examples with no language chosen";
    // Remembered before the languages change, so the test compares two sets of examples without
    // fixing the words themselves.
    const QString english = model.examples().first().toMap().value(QStringLiteral("word")).toString();
    // The origin language is the one being learned here, so setting it to Spanish is what must
    // change the words.
    vm().setOriginLanguage(pageLanguage("es", QStringLiteral("ES"), "Spanish (Spain)"));
    vm().setTranslationLanguage(pageLanguage("en", QStringLiteral("US"), "English (US)"));
    ASSERT_EQ(model.examples().size(), 3);
    EXPECT_NE(model.examples().first().toMap().value(QStringLiteral("word")).toString(), english)
        << "a new learning language gives its own examples";
}

TEST_F(OnboardingEndModelsTest, RatingTwiceStoresOneDateAndAsksOnce) {
    OnboardingRatingModel model;
    EXPECT_FALSE(model.rated());
    model.leaveRating();
    model.leaveRating();
    // The store is asked asynchronously, so the test waits for the request. Both taps came before
    // this wait, so a second request would come from the model not remembering the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return end->count(QStringLiteral("store review")) > 0; }, 5000));
    EXPECT_TRUE(model.rated());
    EXPECT_EQ(end->reviewDates.size(), 1u);
    EXPECT_EQ(end->count(QStringLiteral("store review")), 1);
    // Rating does not move the flow on by itself; continuing is a separate tap that asks for the
    // next step.
    model.continueTapped();
    ASSERT_TRUE(QTest::qWaitFor([&] { return end->count(QStringLiteral("next")) == 1; }, 5000));
}

TEST_F(OnboardingEndModelsTest, RestoreStartsOrResumesOnceVisible) {
    struct Case {
        const char* name;
        std::optional<OnboardingStep> stored;
        QString action;
    };
    const Case cases[] = {
        {"no stored step", std::nullopt, "start 1"},
        {"stopped on goals", OnboardingStep::goalsQuestion, "restore goalsQuestion 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        end->calls.clear();
        end->stored.onboardingStep = c.stored;
        // The decision depends on the profile alone, so it is checked directly before the model's
        // handling of visibility.
        EXPECT_EQ(OnboardingRestoreSessionModel::decisionFor(end->stored),
                  c.stored ? OnboardingRestoreSessionModel::Decision::restore : OnboardingRestoreSessionModel::Decision::start);
        OnboardingRestoreSessionModel model;
        // 0.04 lies under the threshold of 5 % and must do nothing. 0.3 passes it and triggers the
        // action; 1.0 passes it again and must not repeat it.
        model.visibleFractionChanged(0.04);
        EXPECT_FALSE(model.acted()) << "at most 5 % on screen";
        model.visibleFractionChanged(0.3);
        model.visibleFractionChanged(1.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !end->calls.isEmpty(); }, 5000));
        // Comparing the whole list shows both that the right action ran and that it ran once.
        EXPECT_EQ(end->calls, QStringList{c.action});
    }
}

TEST_F(OnboardingEndModelsTest, HighFiveCountsOnceAndStartsOnce) {
    OnboardingStreakInfoModel model;
    // The return value tells the caller whether this tap counted, so that only the first one sets
    // off the animation.
    EXPECT_TRUE(model.highFive());
    EXPECT_FALSE(model.highFive()) << "a second tap does nothing";
    EXPECT_FALSE(model.started()) << "the streak face waits for the animation";
    model.start();
    model.start();
    EXPECT_TRUE(model.started());
    // Two taps and two starts leave just these three lines, so neither method repeats its effects.
    EXPECT_EQ(end->calls, (QStringList{"mascot sound", "heavy", "streak sound later"}));
}

TEST_F(OnboardingEndModelsTest, CountUpEasesOutAfterAPause) {
    using namespace OnboardingCountUpMath;
    // The first argument is the share of the whole running time, from 0 to 1, and the second is
    // the end value in percent. At 0.2 the count is still in its opening pause.
    EXPECT_EQ(textAt(0, 78), "0%");
    EXPECT_EQ(textAt(0.2, 78), "0%") << "nothing moves in the first 320 ms";
    EXPECT_GT(valueAt(0.5), 0.5) << "at half of the time more than half is shown";
    EXPECT_EQ(textAt(1, 78), "78%");
    OnboardingCountUpModel model;
    // Half-way through, the visible number is still on its way; the text for accessibility must
    // not follow it, or a screen reader would meet changing values.
    model.setTime(0.5);
    EXPECT_EQ(model.accessibleText(), "78%") << "accessibility reads the end value only";
}

TEST_F(OnboardingEndModelsTest, MascotWordsFallBackToTheLanguagesOwnName) {
    LearningLanguage spanish = pageLanguage("es", QStringLiteral("ES"), "Spanish (Spain)");
    spanish.nativeName = QStringLiteral("Español (España)");
    // With no words to show, the native name is used without its region in brackets: "Español
    // (España)" becomes "Español". With no language either, the main word is empty.
    EXPECT_EQ(OnboardingMascotIntroModel::wordsFor({}, spanish).mainWord, "Español");
    EXPECT_EQ(OnboardingMascotIntroModel::wordsFor({}, std::nullopt).mainWord, "");
    // When words exist the language name is not used: the first becomes the main word and the rest
    // keep their order as the other words.
    const auto words = OnboardingMascotIntroModel::wordsFor({"perro", "gato", "casa"}, spanish);
    EXPECT_EQ(words.mainWord, "perro");
    EXPECT_EQ(words.otherWords, (QStringList{"gato", "casa"}));
}

}  // namespace
}  // namespace tavirol::test
