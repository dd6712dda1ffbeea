// The result flow's view model against a fake seam: where it starts, what each loader
// writes, the wait of Next for the loaders, the end of the flow, the learned-terms marking
// with its failure, and the reminder switch.
#include "features/flashcards_learning_result/flashcards_learning_result_notifier.h"
#include "features/flashcards_learning_result/result_streak_model.h"
#include "features/flashcards_learning_result/week_progress_model.h"
#include "features/streak_calendar/streak_calendar_source.h"
#include "base/time/clock.h"
#include "fake_result_services.h"
#include "support/failing_clock.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using Step = FlashcardsLearningResultStep;
using Outcome = LearningSessionWordOutcome;
using test::answer;

// The history holds one digit per past answer. Text and translation start in lower case, so a test
// can tell them from the capitalised form that the flow saves.
WordIsar term(std::int64_t id, const QString& history) {
    WordIsar w;
    w.id = id;
    w.text = QStringLiteral("word%1").arg(id);
    w.translation = QStringLiteral("translation%1").arg(id);
    w.repetitions = history;
    return w;
}

class FlashcardsLearningResultNotifierTest : public test::TempDirTest {
protected:
    // Both pods must be overridden before a test builds the notifier, because its loaders start
    // with construction. Tests may still change the services up to that point, since the fixture
    // and the pod share the same object.
    void SetUp() override {
        TempDirTest::SetUp();
        clock = std::make_shared<ManualClock>(Instant::fromMillis(1'700'000'000'000));
        clockPod.overrideWith(clock);
        services = std::make_shared<test::FakeResultServices>();
        flashcardsLearningResultServicesPod.overrideWith(services);
        FlashcardsSession lesson;
        lesson.id = 7;
        // 95 seconds before the end, which the duration shows as 1 minute and 35 seconds.
        lesson.sessionStartedAt = clock->now().addSeconds(-95);
        lesson.completedAt = clock->now();
        // 1: missed; 2: missed, then remembered; 3: almost; 4: remembered, new.
        lesson.wordStats = {answer(1, Outcome::dontRemember), answer(2, Outcome::dontRemember),
                            answer(2, Outcome::remember),     answer(3, Outcome::almost),
                            answer(4, Outcome::remember, true)};
        services->last = lesson;
        services->terms = {{1, term(1, "0010")}, {2, term(2, "112211")}, {3, term(3, "111123")},
                           {4, term(4, "11111")}};
    }
    // The loaders finish through the event loop, so the state may be half filled until this
    // returns true. Callers assert the result to stop on a timeout instead of checking incomplete
    // fields.
    static bool settle(FlashcardsLearningResultNotifier& n) {
        return test::waitUntil([&] { return n.loadersSettled(); });
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<test::FakeResultServices> services;
};

TEST_F(FlashcardsLearningResultNotifierTest, StartsAtTheSummaryAndLoadsEachField) {
    SessionTreatsTally tally;
    tally.answerTreats = 4;
    services->tally = tally;
    // A second lesson today means the streak had its turn after the first one, hence
    // isStreakShowedToday below.
    services->todayCount = 2;
    services->timeToAsk = true;
    FlashcardsLearningResultNotifier n;
    ASSERT_TRUE(settle(n));
    const auto& s = n.state();
    EXPECT_EQ(s.currentStep, Step::summary);
    EXPECT_EQ(s.sessionEndedAt, clock->now());
    ASSERT_TRUE(s.lastSession);
    EXPECT_EQ(s.lastSession->id, 7);
    EXPECT_EQ(s.treatsTally, tally);
    // Term 2 was missed at first but remembered later in the same lesson, so only term 1 is left
    // as missed.
    ASSERT_EQ(s.missedTerms.size(), 1u);
    EXPECT_EQ(s.missedTerms[0].id, 1);
    ASSERT_EQ(s.learnedTerms.size(), 1u);  // 2 has weight 10; 3 has 9.5, 4 only five answers
    EXPECT_EQ(s.learnedTerms[0].id, 2);
    EXPECT_TRUE(s.shouldAskForReminders);
    EXPECT_TRUE(s.isStreakShowedToday);
    EXPECT_TRUE(services->calls.contains(QStringLiteral("saveMissedWord:Word1/Translation1")));
    EXPECT_EQ(n.titleKey(), QStringLiteral("learning_results.summary.motivation.well_done"));  // (0 + 1 + 0.5 + 1) / 4
    // Terms 2, 3 and 4: the later success makes up for the first miss of 2, and almost is enough
    // for 3. The five answers count as four terms.
    EXPECT_EQ(n.knownTerms(), 3);
    EXPECT_EQ(n.newTerms(), 1);
    EXPECT_EQ(n.durationArgs(), (QStringList{"1", "35"}));
    EXPECT_TRUE(n.showShare());
    EXPECT_TRUE(n.treatsShown());
}

// The first study day normally skips the week when stepping on from the summary. Without a lesson
// there is no summary to show, and the starting step ignores that rule.
TEST_F(FlashcardsLearningResultNotifierTest, WithoutARecordStartsAtTheWeekEvenOnTheFirstStudyDay) {
    services->last.reset();
    services->firstStudyDay = true;
    FlashcardsLearningResultNotifier n;
    ASSERT_TRUE(settle(n));
    EXPECT_EQ(n.state().currentStep, Step::weekStats);
    EXPECT_FALSE(n.showShare());
    EXPECT_TRUE(n.state().missedTerms.empty());
    EXPECT_TRUE(n.titleKey().isEmpty());
}

TEST_F(FlashcardsLearningResultNotifierTest, NextWaitsForTheLoadersThenWalksAndGoesHome) {
    // Closed before the notifier exists, because its loaders run towards the gates as soon as it
    // is built.
    services->termsGate.isOpen = false;
    services->firstDayGate.isOpen = false;
    services->firstStudyDay = true;
    services->timeToAsk = true;
    FlashcardsLearningResultNotifier n;
    // Lets the loaders get as far as the closed gates, so Next is pressed while they are really
    // waiting.
    QCoreApplication::processEvents();
    n.nextStep();
    n.nextStep();  // a second press while waiting does nothing more
    EXPECT_TRUE(n.busy());
    EXPECT_EQ(n.state().currentStep, Step::summary);
    services->termsGate.open();
    // One of the two gates is still closed, and a single pending loader is enough to keep the
    // summary in place.
    QCoreApplication::processEvents();
    EXPECT_EQ(n.state().currentStep, Step::summary);
    services->firstDayGate.open();
    ASSERT_TRUE(test::waitUntil([&] { return n.state().currentStep != Step::summary; }));
    // The missed terms had not arrived when Next was pressed; they count all the same.
    EXPECT_EQ(n.state().currentStep, Step::missedTerms);
    // The week is missing from the walk because this is the first study day. The streak is in it
    // because today's count is still 1.
    const Step walk[] = {Step::learnedTerms, Step::streak, Step::turnOnNotifications};
    for (Step expected : walk) {
        // Checked before each press, so the question is known to be stored on arrival at the
        // reminder step and not earlier.
        EXPECT_FALSE(services->calls.contains(QStringLiteral("askedForReminders")));
        n.nextStep();
        EXPECT_EQ(n.state().currentStep, expected);
    }
    EXPECT_TRUE(services->calls.contains(QStringLiteral("askedForReminders")));
    n.nextStep();
    EXPECT_TRUE(test::waitUntil([&] { return services->calls.contains(QStringLiteral("goHome")); }));
    // The flow has ended; another press must not go home a second time.
    n.nextStep();
    EXPECT_EQ(services->calls.count(QStringLiteral("goHome")), 1);
}

// With the confidence check off, a third lesson today and no reminder due, the learned terms, the
// streak and the reminder step all drop out. The walk is summary, week, missed terms, and the next
// press ends it.
TEST_F(FlashcardsLearningResultNotifierTest, TheEndContinuesTheOnboarding) {
    services->onboarding = true;
    services->confidenceCheck = false;
    services->todayCount = 3;
    FlashcardsLearningResultNotifier n;
    ASSERT_TRUE(settle(n));
    EXPECT_TRUE(n.state().learnedTerms.empty());  // the confidence check is off
    n.nextStep();
    n.nextStep();
    EXPECT_EQ(n.state().currentStep, Step::missedTerms);
    n.nextStep();
    ASSERT_TRUE(test::waitUntil([&] { return services->calls.contains(QStringLiteral("nextOnboardingStep")); }));
    EXPECT_FALSE(services->calls.contains(QStringLiteral("goHome")));
}

TEST_F(FlashcardsLearningResultNotifierTest, AFailedMarkKeepsTheStepAndARetryMarksOnlyTheRest) {
    services->terms[5] = term(5, "1111111");
    services->terms[6] = term(6, "2211111");
    services->terms[7] = term(7, "1111119");  // already learned: never offered
    services->last->wordStats.push_back(answer(5, Outcome::remember));
    services->last->wordStats.push_back(answer(6, Outcome::remember));
    services->last->wordStats.push_back(answer(7, Outcome::remember));
    // Term 6 comes last of the three offered, so 2 and 5 are already marked when the failure
    // happens.
    services->failingMarks = {6};
    FlashcardsLearningResultNotifier n;
    ASSERT_TRUE(settle(n));
    ASSERT_EQ(n.state().learnedTerms.size(), 3u);  // 2, 5, 6
    n.selectAllLearned();
    EXPECT_TRUE(n.allSelected());
    ASSERT_TRUE((test::runTask(n.markSelected()), true));
    EXPECT_EQ(services->marked, (std::vector<std::int64_t>{2, 5}));
    EXPECT_TRUE(services->calls.contains(QStringLiteral("errorToast:common.errors.unknown")));
    EXPECT_EQ(n.state().currentStep, Step::summary);
    // Marked terms leave the list at once and the failed one stays selected. That is why the retry
    // below needs no new selection and does not mark 2 and 5 again.
    ASSERT_EQ(n.state().learnedTerms.size(), 1u);
    EXPECT_EQ(n.selectedCount(), 1);

    services->failingMarks.clear();
    ASSERT_TRUE((test::runTask(n.markSelected()), true));
    EXPECT_EQ(services->marked, (std::vector<std::int64_t>{2, 5, 6}));
    // Marking moves on from whichever step is current. It was called at the summary here, so
    // success leads to the week and not to the streak.
    EXPECT_EQ(n.state().currentStep, Step::weekStats);
}

// The outcome follows the permission read after the request. Granted gives the reward and a toast;
// refused opens the settings dialog, and the flow waits until it closes. Both ways end on a later
// step.
TEST_F(FlashcardsLearningResultNotifierTest, ReminderSwitchDecidesByThePermissionAfterTheRequest) {
    for (bool allowed : {true, false}) {
        services->calls.clear();
        services->allowedAfterRequest = allowed;
        // Closed again for each case, because a gate opened by the previous one stays open.
        services->dialogGate.isOpen = false;
        services->permissionGate.isOpen = false;
        // A fresh view model per case, since the previous one has already left the summary.
        FlashcardsLearningResultNotifier n;
        ASSERT_TRUE(settle(n));
        n.togglePermissions();
        EXPECT_TRUE(n.permissionBusy());
        n.togglePermissions();  // busy: no second request
        services->permissionGate.open();
        if (!allowed) {
            ASSERT_TRUE(test::waitUntil([&] {
                return !services->calls.filter(QStringLiteral("settingsDialog:")).isEmpty();
            }));
            EXPECT_EQ(n.state().currentStep, Step::summary);  // the dialog is still open
            services->dialogGate.open();
        }
        // The switch stays busy through the request, the dialog and the move to the next step, so
        // the checks after this line see the finished result.
        ASSERT_TRUE(test::waitUntil([&] { return !n.permissionBusy(); }));
        EXPECT_EQ(services->calls.count(QStringLiteral("requestPermission")), 1);
        EXPECT_EQ(services->calls.contains(QStringLiteral("reminderReward")), allowed);
        EXPECT_EQ(services->calls.contains(QStringLiteral("successToast:onboarding.notifications.toasts.enabled")), allowed);
        EXPECT_EQ(services->calls.contains(
                      QStringLiteral("settingsDialog:onboarding.notifications.dialog.allowNotifications")),
                  !allowed);
        // A refusal must not trap the user on the step.
        EXPECT_NE(n.state().currentStep, Step::summary) << allowed;
    }
}

// A service that fails is logged; treats stay hidden and the flow still moves on.
TEST_F(FlashcardsLearningResultNotifierTest, AFailingServiceIsLoggedNotThrown) {
    using N = FlashcardsLearningResultNotifier;
    // With this tally the treats would be shown if the service worked, so hiding them can only
    // come from the failure.
    SessionTreatsTally tally;
    tally.answerTreats = 4;
    services->tally = tally;
    services->timeToAsk = true;
    // The name doubles as the end of the error key. call triggers the failure, and fellBack checks
    // what the user is left with.
    struct Case {
        const char* name;
        std::function<void(N&)> call;
        std::function<bool(N&)> fellBack;
    };
    const Case cases[] = {
        {"treatsShown", [](N& n) { n.treatsShown(); }, [](N& n) { return !n.treatsShown(); }},
        {"nextStep",
         [](N& n) {
             // Five presses are exactly enough: week, missed terms, learned terms, streak,
             // reminders. The limit keeps a flow that gets stuck from looping forever.
             for (int i = 0; i < 5 && n.state().currentStep != Step::turnOnNotifications; ++i) n.nextStep();
         },
         [this](N& n) {
             // The step is reached although storing the question failed; the missing entry shows
             // that the service did throw.
             return n.state().currentStep == Step::turnOnNotifications &&
                    !services->calls.contains(QStringLiteral("askedForReminders"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("result.errors.") + QString::fromLatin1(c.name);
        // A key of its own for each case, so a log line left by the previous case cannot satisfy
        // the check.
        services->failWith = key;
        N n;
        ASSERT_TRUE(settle(n));
        ASSERT_NO_THROW(c.call(n));
        EXPECT_TRUE(c.fellBack(n));
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

class FakeStreakSource final : public StreakCalendarSource {
public:
    // A streak of 4 against a best of 10 is 6 short, which selects the less7 text expected below.
    std::optional<DaySet> studiedDays() const override { return DaySet{1, 2}; }
    StreakFreezeState freezeState() const override { return {}; }
    std::int64_t currentStreak() const override { return 4; }
    std::int64_t previousBest() const override { return 10; }
};

TEST_F(FlashcardsLearningResultNotifierTest, StreakSoundOnlyAfterTheDaysFirstLesson) {
    streakCalendarSourcePod.overrideWith(std::make_shared<FakeStreakSource>());
    for (std::int64_t count : {1, 2}) {
        services->calls.clear();
        services->todayCount = count;
        ResultStreakModel m;
        // Shortens the wait before the sound, so the 50 ms given to the silent case below is long
        // enough to catch a sound played by mistake.
        m.setProperty("soundDelayMs", 5);
        EXPECT_EQ(m.motivationKey(), QStringLiteral("learning_results.streak.motivation.achieving.less7"));
        ASSERT_TRUE(test::waitUntil([&] { return m.todayCount().has_value(); }));
        // The streak of 4 rolls up from 3 after the first lesson; -1 means there is nothing to
        // roll from.
        EXPECT_EQ(m.previousStreak(), count == 1 ? 3 : -1);
        // The result is ignored on purpose: in the second case the wait is expected to run out,
        // and the count of recorded sounds decides.
        test::waitUntil([&] { return m.soundPlayed(); }, count == 1 ? 2000 : 50);
        EXPECT_EQ(services->calls.count(QStringLiteral("streakSound")), count == 1 ? 1 : 0);
    }
}

// A streak that cannot be read shows none.
class ResultStreakModelTest : public FlashcardsLearningResultNotifierTest {};

// The key can change after the pod is overridden, because the test keeps a pointer to the same
// object. Each read then fails with the key of the current case.
class FailingResultStreakSource final : public StreakCalendarSource {
public:
    QString key;
    std::optional<DaySet> studiedDays() const override { throw AppError("the studied days cannot be read", key); }
    StreakFreezeState freezeState() const override { throw AppError("the freezes cannot be read", key); }
    std::int64_t currentStreak() const override { throw AppError("the streak cannot be read", key); }
    std::int64_t previousBest() const override { throw AppError("the best streak cannot be read", key); }
};

TEST_F(ResultStreakModelTest, AnUnreadableStreakIsLoggedAndShownEmpty) {
    {
        // No environment for the API clients that the streak services build: no source at all.
        std::optional<ResultStreakModel> m;
        // Built inside an optional so that construction itself is covered by the no-throw check
        // while the model stays usable afterwards.
        ASSERT_NO_THROW(m.emplace());
        EXPECT_EQ(m->current(), 0);
        EXPECT_TRUE(test::logText().contains(QStringLiteral("Reaching the streak failed [")));
    }
    auto source = std::make_shared<FailingResultStreakSource>();
    streakCalendarSourcePod.overrideWith(source);
    struct Case {
        const char* name;
        // Wraps each getter in a QVariant so that numbers, flags and lists fit one table and
        // compare with their fallback in the same way.
        std::function<QVariant(ResultStreakModel&)> read;
        QVariant fallback;
    };
    const Case cases[] = {
        {"current", [](ResultStreakModel& m) { return QVariant(m.current()); }, 0},
        {"previousBest", [](ResultStreakModel& m) { return QVariant(m.previousBest()); }, 0},
        {"newRecord", [](ResultStreakModel& m) { return QVariant(m.newRecord()); }, false},
        {"studiedDays", [](ResultStreakModel& m) { return QVariant(m.studiedDays()); }, QVariantList{}},
        {"frozenDays", [](ResultStreakModel& m) { return QVariant(m.frozenDays()); }, QVariantList{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the model is built, so a read made during construction already logs this
        // case's key.
        source->key = QStringLiteral("streak.errors.") + QString::fromLatin1(c.name);
        ResultStreakModel m;
        QVariant value;
        ASSERT_NO_THROW(value = c.read(m));
        EXPECT_EQ(value, c.fallback);
        EXPECT_TRUE(test::logText().contains(u'[' + source->key + u']'));
    }
}

// A clock that cannot be read still gives the step a week: today's placeholder.
class WeekProgressStepModelTest : public test::TempDirTest {};

TEST_F(WeekProgressStepModelTest, AnUnreadableClockIsLoggedAndTodayShown) {
    const QString key = QStringLiteral("week.errors.clock");
    // Must come before the model is built, as the clock is already needed during construction.
    clockPod.overrideWith(std::make_shared<test::FailingClock>(key));
    std::optional<WeekProgressStepModel> m;
    ASSERT_NO_THROW(m.emplace());
    // A single day instead of a whole week: only today's placeholder is left.
    EXPECT_EQ(m->days().size(), 1);
    EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
}

}  // namespace
}  // namespace tavirol
