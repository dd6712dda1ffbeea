// The result screen with reduced motion over a fake seam: each step as a person sees it
// (with a picture), walking through with Next, the learned-terms selection and the treats
// breakdown sheet.
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "fake_result_services.h"
#include "features/flashcards_learning_result/flashcards_learning_result_notifier.h"
#include "features/flashcards_learning_result/week_progress_model.h"
#include "features/streak_calendar/streak_calendar_source.h"
#include "platform/reduced_motion.h"
#include "shared/extensions/date_time_x.h"
#include "support/fake_reduced_motion.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using Outcome = LearningSessionWordOutcome;
using test::answer;

// Builds a stored term in memory. The history string goes into repetitions unchanged, so a test
// picks how well a term is known by the digits it passes. The id has to equal the id in the
// lesson's answers and the key in the fake's term map, or the two cannot be matched.
WordIsar term(std::int64_t id, const QString& text, const QString& translation, const QString& history) {
    WordIsar w;
    w.id = id;
    w.text = text;
    w.translation = translation;
    w.repetitions = history;
    w.languagePairString = QStringLiteral("en-US_de-DE");
    return w;
}

// Hands the prepared week to the screen in place of the real source. Fill week before the screen
// loads.
class FixedWeek final : public WeekProgressSource {
public:
    WeekProgress week;
    // Returning through a const reference makes a copy, so the member stays whole if load runs a
    // second time.
    QCoro::Task<WeekProgress> load() override { co_return std::as_const(week); }
};

// A streak with fixed figures: the current run of 6 beats the previous best of 5, which is what
// makes the streak step speak of a record.
class FixedStreak final : public StreakCalendarSource {
public:
    DaySet studied;
    std::optional<DaySet> studiedDays() const override { return studied; }
    StreakFreezeState freezeState() const override { return {}; }
    std::int64_t currentStreak() const override { return 6; }
    std::int64_t previousBest() const override { return 5; }
};

// Prepares one finished lesson and the data around it so that the whole chain of steps has
// something to show. The overrides have to stand before a test loads the screen; a test that wants
// another case changes services first.
class FlashcardsLearningResultsScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(true));
        const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));  // a Thursday
        // Day-dependent parts need a fixed today. Thursday leaves Monday to Wednesday behind it
        // and Friday to Sunday ahead.
        clockPod.overrideWith(std::make_shared<ManualClock>(Instant::fromDateTime(noon)));
        services = std::make_shared<test::FakeResultServices>();
        flashcardsLearningResultServicesPod.overrideWith(services);
        FlashcardsSession lesson;
        lesson.id = 3;
        // The lesson runs 4 minutes 12 seconds, from 11:55:48 to 12:00:00.
        lesson.sessionStartedAt = Instant::fromDateTime(noon).addSeconds(-(4 * 60 + 12));
        lesson.completedAt = Instant::fromDateTime(noon);
        // Two terms not remembered (1 and 6), three remembered (2, 3, 5) and one almost (4). With
        // almost worth a half that is 3 + 0.5 = 3.5 of 6, and the two not remembered fill the
        // missed-terms step.
        lesson.wordStats = {answer(1, Outcome::dontRemember), answer(2, Outcome::remember, true),
                            answer(3, Outcome::remember),     answer(4, Outcome::almost, true),
                            answer(5, Outcome::remember),     answer(6, Outcome::dontRemember)};
        services->last = lesson;
        // Terms 3 and 5 carry the long histories without a 0; the other four have one to five
        // digits. The learned-terms step is expected to offer two rows, so changing these strings
        // can change that step.
        services->terms = {{1, term(1, "der Apfel", "apple", "00102")},
                           {2, term(2, "laufen", "to run", "1")},
                           {3, term(3, "das Haus", "house", "1112111")},
                           {4, term(4, "schnell", "fast", "2")},
                           {5, term(5, "die Katze", "cat", "11211211")},
                           {6, term(6, "vielleicht", "maybe", "0")}};
        // Lets the walk end on the reminder step instead of stopping after the streak.
        services->timeToAsk = true;
        SessionTreatsTally tally;
        tally.answers = 6;
        // The treats shown come from these parts: 6 for answers + 6 for correct ones + 5 for the
        // finished pack - 2 withheld = 15.
        tally.answerTreats = 6;
        tally.correctAnswers = 3;
        tally.correctTreats = 6;
        tally.packFinishedTreats = 5;
        tally.withheldTreats = 2;
        services->tally = tally;

        auto week = std::make_shared<FixedWeek>();
        week->week.dailyWordsGoal = 13;
        week->week.previousWeekTotal = 40;
        week->week.weekRemembered = RememberedTally{30, 40};
        // One pair per day, oldest first. Both numbers of a pair together give 12, 0, 17, 14, 14,
        // 6 and 9, so some days lie under the goal of 13, some over it, and one is empty.
        const std::int64_t words[7][2] = {{3, 9}, {0, 0}, {5, 12}, {8, 6}, {0, 14}, {2, 4}, {4, 5}};
        for (int i = 0; i < 7; ++i) {
            // Day i lies i - 6 days from today: i = 0 is 27 February, i = 6 is today, 5 March.
            week->week.days.push_back(
                WeekDay{QDateTime(noon.date().addDays(i - 6), QTime(0, 0)), DayWords{words[i][0], words[i][1]}});
        }
        weekProgressPod.overrideWith(week);
        auto streak = std::make_shared<FixedStreak>();
        // Six days in a row including today, 28 February to 5 March, to agree with the current
        // streak of 6. The streak step reads its studied paws from this set.
        for (int i = 0; i <= 5; ++i) streak->studied.insert(DateTimeX::calendarDayNumber(noon.addDays(-i)));
        streakCalendarSourcePod.overrideWith(streak);
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
    }

    // Loads the screen without the app around it and gives back its notifier once the loaders have
    // settled, because the order of steps depends on what they bring. Null means that the screen
    // did not load or that its root has no such notifier, so callers assert on it before use.
    FlashcardsLearningResultNotifier* load(test::ScreenHarness& h) {
        if (!h.loadModuleFile(QStringLiteral("features/flashcards_learning_result/FlashcardsLearningResultsScreen.qml"))) {
            ADD_FAILURE() << h.lastErrors().toStdString();
            return nullptr;
        }
        auto* n = qobject_cast<FlashcardsLearningResultNotifier*>(h.root()->property("notifier").value<QObject*>());
        if (n) h.waitFor([&] { return n->loadersSettled(); });
        return n;
    }

    // Presses Next and waits until the notifier reports the expected step. It is false when the
    // button cannot be clicked or the step does not arrive. The learned-terms step has no Next
    // button and must be left by its own main button.
    bool next(test::ScreenHarness& h, FlashcardsLearningResultNotifier* n, const QString& step) {
        if (!h.click(QStringLiteral("resultNextButton"))) return false;
        return h.waitFor([&] { return n->stepName() == step; });
    }

    // The same object the pod holds, so a test can change answers before or during the walk and
    // read the recorded calls afterwards.
    std::shared_ptr<test::FakeResultServices> services;
};

TEST_F(FlashcardsLearningResultsScreenTest, WalksEveryStepAndGoesHome) {
    test::ScreenHarness h;
    auto* n = load(h);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(services->calls.contains(QStringLiteral("successSound")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("resultSummary")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("summaryTitle")), QStringLiteral("Keep going!"));  // 3.5 of 6: 58 %
    EXPECT_EQ(h.text(QStringLiteral("treatsAmount")), QStringLiteral("+15 treats"));
    EXPECT_NE(h.find(QStringLiteral("shareLessonButton")), nullptr);
    h.savePng(QStringLiteral("result_summary"));

    ASSERT_TRUE(next(h, n, QStringLiteral("weekStats")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("weekProgressChart")) != nullptr; }));
    // Sharing belongs to the lesson summary; the button has to be gone on the steps about the
    // week.
    EXPECT_EQ(h.find(QStringLiteral("shareLessonButton")), nullptr);
    EXPECT_NE(h.find(QStringLiteral("weekGoalLine")), nullptr);
    EXPECT_NE(h.find(QStringLiteral("tileChange")), nullptr);
    EXPECT_NE(h.find(QStringLiteral("weekTip")), nullptr);
    h.savePng(QStringLiteral("result_week_stats"));

    ASSERT_TRUE(next(h, n, QStringLiteral("missedTerms")));
    // Terms 1 and 6. The almost answer of term 4 does not count as missed.
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("missedTermCard")).size() == 2; }));
    h.savePng(QStringLiteral("result_missed_terms"));

    ASSERT_TRUE(next(h, n, QStringLiteral("learnedTerms")));
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("learnedTermRow")).size() == 2; }));
    // This step replaces Next with a main button whose label follows the selection: it skips while
    // nothing is ticked and names the count once a row is.
    EXPECT_EQ(h.find(QStringLiteral("resultNextButton")), nullptr);
    EXPECT_EQ(h.text(QStringLiteral("learnedMainButton")), QStringLiteral("Skip for now"));
    ASSERT_TRUE(h.click(h.findAll(QStringLiteral("learnedTermRow")).front()));
    EXPECT_EQ(h.text(QStringLiteral("learnedMainButton")), QStringLiteral("Mark 1 word as learned"));
    h.settle();
    h.savePng(QStringLiteral("result_learned_terms"));
    ASSERT_TRUE(h.click(QStringLiteral("learnedMainButton")));
    ASSERT_TRUE(h.waitFor([&] { return n->stepName() == QStringLiteral("streak"); }));
    // Only the ticked first row, term 3, is saved; the other row shown stays unmarked.
    EXPECT_EQ(services->marked, (std::vector<std::int64_t>{3}));

    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("streakPawStage")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("streakMotivationText")), QStringLiteral("A new record!"));
    EXPECT_EQ(h.findAll(QStringLiteral("pawDay_studied")).size(), 3u);  // Monday to Wednesday
    EXPECT_NE(h.find(QStringLiteral("pawDay_stampedToday")), nullptr);
    // Friday, Saturday and Sunday. With three studied days and today's stamp this makes up the
    // seven days of the week.
    EXPECT_EQ(h.findAll(QStringLiteral("pawDay_ahead")).size(), 3u);
    h.settle();
    h.savePng(QStringLiteral("result_streak"));

    ASSERT_TRUE(next(h, n, QStringLiteral("turnOnNotifications")));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("askedForReminders")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("reminderSwitch")) != nullptr; }));
    h.settle();
    h.savePng(QStringLiteral("result_reminders"));
    // Has to be set before the switch is clicked, since the click starts the request that reads
    // it. A granted request then shows the toast and goes home.
    services->allowedAfterRequest = true;
    ASSERT_TRUE(h.click(QStringLiteral("reminderSwitch")));
    EXPECT_TRUE(h.waitFor([&] { return services->calls.contains(QStringLiteral("goHome")); }));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("successToast:onboarding.notifications.toasts.enabled")));
}

// Goes through the root view and the route rather than loading the screen file alone, so the sheet
// opens within the app's own navigation.
TEST_F(FlashcardsLearningResultsScreenTest, TreatsBreakdownSheet) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/flashcards/learning/results")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsSticker")) != nullptr; }));
    ASSERT_TRUE(h.click(QStringLiteral("treatsSticker")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("treatsLessonBreakdown")) != nullptr; }));
    // The sheet's total has to agree with the amount on the summary: 6 + 6 + 5 - 2.
    EXPECT_EQ(h.text(QStringLiteral("treatsBreakdownTotal")), QStringLiteral("+15 treats"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("result_treats_breakdown"));
}

// With neither a lesson nor a tally there is nothing to sum up or share, so the walk begins one
// step later. Both are cleared before the load, as the first step is chosen from what the loaders
// find.
TEST_F(FlashcardsLearningResultsScreenTest, NoRecordStartsOnTheWeekWithoutShare) {
    services->last.reset();
    services->tally.reset();
    test::ScreenHarness h;
    auto* n = load(h);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->stepName(), QStringLiteral("weekStats"));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("weekProgressChart")) != nullptr; }));
    EXPECT_EQ(h.find(QStringLiteral("shareLessonButton")), nullptr);
}

}  // namespace
}  // namespace tavirol
