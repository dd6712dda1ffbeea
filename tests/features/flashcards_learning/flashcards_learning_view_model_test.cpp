// The lesson screen's decisions against a fake engine: back before and after an answer, the
// confirmation sheet, the milestone display and its undo, the automatic end, the onboarding's
// first lesson, what leaving the screen does, and the learning audio session following the
// sound switch.
#include "features/flashcards_learning/flashcards_learning_view_model.h"
#include "core/navigation/app_navigation.h"
#include "support/failing_term_speaker.h"
#include "support/fake_lesson_engine.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

struct FakeOnboarding final : LessonOnboarding {
    bool firstLesson = false;
    std::optional<QString> failWith;  // set: the check throws an AppError with this key
    QList<bool> completed;
    bool isFirstLesson() const override {
        if (failWith) throw AppError("the onboarding step cannot be read", *failWith);
        return firstLesson;
    }
    void completeOnboardingLearningSession(bool sessionEnded) override { completed << sessionEnded; }
};

struct FailingLessonSounds final : LessonSounds {
    QString key;
    explicit FailingLessonSounds(QString k) : key(std::move(k)) {}
    void beginLearningSession() override { throw AppError("the audio session cannot start", key); }
};

// Counts the open learning sessions as the audio session coordinator does (never below 0) and
// notes when the milestone's two steps ran.
struct CountingLessonSounds final : LessonSounds {
    int open = 0;
    int begun = 0;
    QElapsedTimer clock;
    qint64 stoppedAt = -1;
    qint64 comboAt = -1;
    CountingLessonSounds() { clock.start(); }
    void beginLearningSession() override {
        ++open;
        ++begun;
    }
    QCoro::Task<void> endLearningSession() override {
        if (open > 0) --open;
        co_return;
    }
    QCoro::Task<void> stopWordPlayer() override {
        stoppedAt = clock.elapsed();
        co_return;
    }
    void playComboSound() override { comboAt = clock.elapsed(); }
};

class FlashcardsLearningViewModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The profile builds the API clients, which read their addresses from the environment;
        // none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        onboarding = std::make_shared<FakeOnboarding>();
        lessonOnboardingPod.overrideWith(onboarding);
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
        openLesson();
    }
    // The lesson screen over home, with a fresh engine of five cards.
    void openLesson() {
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
        ASSERT_TRUE(appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning")));
        for (int i = 1; i <= 5; ++i)
            engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(i, QStringLiteral("w%1").arg(i), "t")));
        engine->planned = 5;
    }
    QString location() const { return appNavigationPod().currentLocation(); }

    std::shared_ptr<test::FakeLessonEngine> engine;
    std::shared_ptr<FakeOnboarding> onboarding;
};

TEST_F(FlashcardsLearningViewModelTest, BackBeforeAnAnswerGoesHome) {
    FlashcardsLearningViewModel vm;
    EXPECT_EQ(vm.progressLabel(), QStringLiteral("0/5"));
    EXPECT_FALSE(vm.canUndo());
    vm.back();
    EXPECT_TRUE(location().startsWith(QStringLiteral("/home"))) << location().toStdString();
    EXPECT_FALSE(engine->calls.contains(QStringLiteral("endSession")));  // dispose ends it
}

TEST_F(FlashcardsLearningViewModelTest, BackAfterAnAnswerAsksAndGoBackLeavesUnended) {
    FlashcardsLearningViewModel vm;
    vm.swipeRight();
    EXPECT_EQ(vm.progressLabel(), QStringLiteral("1/5"));
    EXPECT_TRUE(vm.canUndo());
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    vm.back();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmSessionEnd")) != nullptr; }));
    // Continue closes the sheet; the lesson goes on unchanged.
    ASSERT_TRUE(h.click(QStringLiteral("continuePracticeButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmSessionEnd")) == nullptr; }));
    EXPECT_EQ(engine->stack.size(), 4u);
    EXPECT_FALSE(engine->calls.contains(QStringLiteral("endSession")));
    vm.back();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("goBackButton")) != nullptr; }));
    h.savePng(QStringLiteral("lesson_leave_sheet"));
    ASSERT_TRUE(h.click(QStringLiteral("goBackButton")));
    ASSERT_TRUE(h.waitFor([&] { return location().startsWith(QStringLiteral("/flashcards-learning/result")) ||
                                       location().contains(QStringLiteral("sessionEnded")); }));
    EXPECT_TRUE(location().contains(QStringLiteral("sessionEnded=false"))) << location().toStdString();
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("endSession")));
}

TEST_F(FlashcardsLearningViewModelTest, MilestoneOnTheLastCardDelaysTheResultAndUndoCancelsIt) {
    FlashcardsLearningViewModel vm;
    vm.setProperty("milestoneDisplayMs", 40);
    engine->stack.resize(1);
    engine->planned = 1;
    engine->notify();
    // An undo within the display clears the milestone: no dismissal, no result.
    engine->milestoneOnNextAnswer = 5;
    vm.swipeRight();
    EXPECT_TRUE(vm.milestoneShowing());
    EXPECT_FALSE(vm.isRedirecting());
    engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(7, "w7", "t")));
    vm.undo();
    EXPECT_FALSE(vm.milestoneShowing());
    test::waitUntil([] { return false; }, 80);  // a fixed wait: no dismissal may come in it
    EXPECT_FALSE(engine->calls.contains(QStringLiteral("dismiss 5")));
    // Reached again on the last card: shown, dismissed after the display, then the result.
    engine->milestoneOnNextAnswer = 10;
    vm.swipeRight();
    EXPECT_TRUE(vm.milestoneShowing());
    EXPECT_FALSE(engine->calls.contains(QStringLiteral("endSession")));
    ASSERT_TRUE(test::waitUntil([&] { return location().contains(QStringLiteral("sessionEnded=true")); }))
        << location().toStdString();
    EXPECT_LT(engine->calls.indexOf(QStringLiteral("dismiss 10")), engine->calls.indexOf(QStringLiteral("endSession")));
}

TEST_F(FlashcardsLearningViewModelTest, BlockedOrMilestoneBackDoesNothing) {
    FlashcardsLearningViewModel vm;
    const QString before = location();
    engine->completing = true;
    vm.back();
    engine->completing = false;
    engine->milestone = LearningSessionMilestone{5};
    vm.back();
    EXPECT_EQ(location(), before);
}

TEST_F(FlashcardsLearningViewModelTest, OnboardingsFirstLessonLeavesAtOnce) {
    onboarding->firstLesson = true;
    FlashcardsLearningViewModel vm;
    EXPECT_FALSE(vm.settingsVisible());
    vm.swipeLeft();
    vm.back();
    ASSERT_TRUE(test::waitUntil([&] { return !onboarding->completed.isEmpty(); }));
    EXPECT_EQ(onboarding->completed, QList<bool>{false});
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("endSession")));
}

TEST_F(FlashcardsLearningViewModelTest, LeavingEndsTheLessonThenClearsTheStack) {
    {
        FlashcardsLearningViewModel vm;
        vm.swipeRight();
    }
    ASSERT_TRUE(test::waitUntil([&] { return engine->calls.contains(QStringLiteral("clear")); }));
    EXPECT_LT(engine->calls.lastIndexOf(QStringLiteral("endSession")), engine->calls.lastIndexOf(QStringLiteral("clear")));
}

TEST_F(FlashcardsLearningViewModelTest, AutomaticEndOnlyWhenActiveEmptyAndIdle) {
    FlashcardsLearningViewModel vm;
    engine->stack.clear();
    engine->completing = true;
    engine->notify();
    EXPECT_FALSE(vm.isRedirecting());
    engine->completing = false;
    engine->active = false;
    engine->notify();
    EXPECT_FALSE(vm.isRedirecting());
    engine->active = true;
    engine->notify();
    ASSERT_TRUE(test::waitUntil([&] { return location().contains(QStringLiteral("sessionEnded=true")); }));
    EXPECT_EQ(engine->calls.count(QStringLiteral("endSession")), 1);
}

// The view model over the real preference service on the test's database, for the sound
// switch.
class FlashcardsLearningViewModelSoundTest : public test::RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        lessonOnboardingPod.overrideWith(std::make_shared<FakeOnboarding>());
        test::signIn(QStringLiteral("u-1"));
        run(userPreferencesPod().ready());
        appNavigationPod().setTransitionScale(0);
    }
    void openLesson() {
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
        ASSERT_TRUE(appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning")));
        engine->stack.push_back(std::make_shared<OriginFirstCard>(test::lessonTerm(1, "w1", "t")));
        engine->planned = 1;
    }
    QString location() const { return appNavigationPod().currentLocation(); }
    std::shared_ptr<test::FakeLessonEngine> engine;
};

// The learning audio session is open exactly while sounds are on, whatever the switch did
// during the lesson, and closed once the lesson is left by the results or by leaving.
TEST_F(FlashcardsLearningViewModelSoundTest, TheAudioSessionFollowsTheSoundSwitch) {
    struct Case {
        const char* name;
        bool soundsAtOpen;
        QStringList toggles;  // "on", "off", or "other" (a change of another preference)
        bool byResults;       // left by the automatic end, else by leaving the screen
    };
    const Case cases[] = {
        {"on, kept, results", true, {"other"}, true},
        {"on, off, leaving", true, {"off", "other"}, false},
        {"on, off, on, results", true, {"off", "on"}, true},
        {"off, kept, leaving", false, {"other"}, false},
        {"off, on, results", false, {"on", "other"}, true},
        {"off, on, off, leaving", false, {"on", "off"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openLesson();
        auto sounds = std::make_shared<CountingLessonSounds>();
        lessonSoundsPod.overrideWith(sounds);
        run(userPreferencesPod().setEnableSounds(c.soundsAtOpen));
        bool vibration = userPreferencesPod().state().enableVibration;
        {
            FlashcardsLearningViewModel vm;
            EXPECT_EQ(sounds->open, c.soundsAtOpen ? 1 : 0);
            bool on = c.soundsAtOpen;
            int begins = on ? 1 : 0;
            for (const QString& toggle : c.toggles) {
                if (toggle == QLatin1String("other")) {
                    vibration = !vibration;
                    run(userPreferencesPod().setEnableVibration(vibration));
                } else {
                    on = toggle == QLatin1String("on");
                    if (on) ++begins;
                    run(userPreferencesPod().setEnableSounds(on));
                }
                EXPECT_EQ(sounds->open, on ? 1 : 0) << toggle.toStdString();
            }
            EXPECT_EQ(sounds->begun, begins);  // a change of another preference begins nothing
            if (c.byResults) {
                engine->stack.clear();
                engine->notify();
                ASSERT_TRUE(test::waitUntil([&] { return location().contains(QStringLiteral("sessionEnded=true")); }, 20000));
                EXPECT_EQ(sounds->open, 0);
            }
        }
        EXPECT_EQ(sounds->open, 0);
    }
}

// The milestone's sound: the pronunciation stopped, then the combo sound no sooner than 40 ms
// later.
TEST_F(FlashcardsLearningViewModelTest, MilestoneSoundWaitsAfterStoppingThePronunciation) {
    auto sounds = std::make_shared<CountingLessonSounds>();
    lessonSoundsPod.overrideWith(sounds);
    FlashcardsLearningViewModel vm;
    engine->milestoneOnNextAnswer = 5;
    vm.swipeRight();
    ASSERT_TRUE(test::waitUntil([&] { return sounds->comboAt >= 0; }, 20000));
    ASSERT_GE(sounds->stoppedAt, 0);
    EXPECT_GE(sounds->comboAt - sounds->stoppedAt, 40);
}

// Every call of the screen whose dependency fails returns, logs the failure with its key and
// leaves the lesson as it was.
TEST_F(FlashcardsLearningViewModelTest, AFailingDependencyIsLoggedNotThrown) {
    using Vm = FlashcardsLearningViewModel;
    struct Case {
        const char* name;
        std::function<void(const QString& key)> fail;
        std::function<void(Vm&)> call;
        std::function<bool(Vm&)> fellBack;
    };
    const auto lessonAsItWas = [this](Vm& vm) {
        return engine->stack.size() == 5 && vm.progressLabel() == QStringLiteral("0/5");
    };
    const Case cases[] = {
        {"constructor", [](const QString& key) { lessonSoundsPod.overrideWith(std::make_shared<FailingLessonSounds>(key)); },
         [](Vm&) {}, lessonAsItWas},
        {"settingsVisible", [this](const QString& key) { onboarding->failWith = key; }, [](Vm& vm) { vm.settingsVisible(); },
         [](Vm& vm) { return vm.settingsVisible(); }},
        {"back", [this](const QString& key) { onboarding->failWith = key; }, [](Vm& vm) { vm.back(); },
         [this](Vm&) { return location().startsWith(QStringLiteral("/home")); }},
        {"swipeRight", [this](const QString& key) { engine->failWith = key; }, [](Vm& vm) { vm.swipeRight(); }, lessonAsItWas},
        {"swipeLeft", [this](const QString& key) { engine->failWith = key; }, [](Vm& vm) { vm.swipeLeft(); }, lessonAsItWas},
        {"undo",
         [this](const QString& key) {
             engine->answered = 1;
             engine->failWith = key;
         },
         [](Vm& vm) { vm.undo(); }, [](Vm& vm) { return vm.canUndo(); }},
        {"listenAgain", [](const QString& key) { termSpeakerPod.overrideWith(std::make_shared<test::FailingTermSpeaker>(key)); },
         [](Vm& vm) { vm.listenAgain(); }, lessonAsItWas},
        {"closing the settings", [this](const QString& key) { engine->failWith = key; },
         [](Vm& vm) {
             ASSERT_TRUE(appNavigationPod().rootStackNames().contains(QStringLiteral("flashcardsLearning")));
             vm.openSettings();
             appNavigationPod().pop();
         },
         [](Vm&) { return !appNavigationPod().rootStackNames().contains(QStringLiteral("flashcardsLearningSettings")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openLesson();
        onboarding->failWith.reset();
        lessonSoundsPod.overrideWith(std::make_shared<LessonSounds>());
        termSpeakerPod.overrideWith(nullptr);
        const QString key = QStringLiteral("lesson.errors.") + QString::fromLatin1(c.name).replace(u' ', u'_');
        c.fail(key);
        std::optional<Vm> vm;
        ASSERT_NO_THROW(vm.emplace());
        ASSERT_NO_THROW(c.call(*vm));
        EXPECT_TRUE(c.fellBack(*vm));
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

// The onboarding check reads the profile from bindings; a profile that cannot be built (here:
// no environment for its API clients) must not escape into QML, where it would wreck the
// page stack. It reads as "not the first lesson".
class FlashcardsLearningOnboardingTest : public test::TempDirTest {};

TEST_F(FlashcardsLearningOnboardingTest, AnUnreadableProfileCountsAsNotTheFirstLesson) {
    lessonEnginePod.overrideWith(std::make_shared<test::FakeLessonEngine>());
    test::signIn(QStringLiteral("u-1"));
    FlashcardsLearningViewModel vm;
    bool visible = false;
    EXPECT_NO_THROW(visible = vm.settingsVisible());
    EXPECT_TRUE(visible);
}

}  // namespace
}  // namespace tavirol
