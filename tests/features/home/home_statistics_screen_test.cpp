// The statistics section of the home sheet with its cards in their states, its actions, and
// the days sheet opened from the week cards.
#include "support/test_environment.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "features/home/home_sheet.h"
#include "features/home/home_statistics.h"
#include "features/home/stats_days_sheet.h"
#include "features/streak_freeze/streak_freeze_ports.h"
#include "platform/toast_presenter.h"
#include "shared/components/practice_card.h"
#include "shared/components/stats/stats_kit.h"
#include "support/fake_lesson_engine.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/time_zone.h"

#include <QQuickItem>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Drives the home statistics section, alone or inside the whole app, against fake ports and a
// clock fixed at noon on this date. A test fills the shared fake inputs, loads the section or the
// home route, and compares the texts, cards and model values with numbers worked out from its deck
// and lessons. The fixture puts the fakes into the pods before any model exists, because the model
// is built without arguments. An input can still be changed after loading, but the matching signal
// must then be emitted. Where a result arrives later, a wait comes before its check.
const QDate kStatsToday(2026, 6, 17);

// The wall time is read in the local zone, which the fixture sets to UTC, so hour 9 means 09:00
// UTC on whatever machine runs the test.
Instant at(QDate day, int hour, int minute = 0) { return Instant::fromDateTime(QDateTime(day, QTime(hour, minute))); }

// Tests write these plain fields directly, and no signal goes out when they do, so the deck or
// streak signal has to be emitted by hand afterwards. The one exception is setSortBy, which sends
// its own.
struct FakeInputs final : HomeStatsInputs {
    std::vector<WordRef> terms;
    bool loaded = true;
    WordIsarSortBy sort = WordIsarSortBy::createDateDesc;
    std::vector<FlashcardsSession> records;
    std::optional<LearningTime> goal;
    FlashcardLearningDeckFillingMode mode = FlashcardLearningDeckFillingMode::spacedRepetition;
    std::int64_t streak = 5;
    // Set: the deck, its flag, the filling mode and the streak throw an AppError with this key.
    std::optional<QString> failWith;

    std::vector<WordRef> deck() const override { return failIfTold(terms); }
    bool deckLoaded() const override { return failIfTold(loaded); }
    WordIsarSortBy sortBy() const override { return sort; }
    // Stores the order before announcing the change, so a listener that calls sortBy during the
    // signal sees the new value.
    void setSortBy(WordIsarSortBy s) override {
        sort = s;
        emit deckChanged();
    }
    // Hands out a copy, so the records stay in place for later reads. It does not look at
    // failWith, so lessons can still be read while the deck reads fail.
    QCoro::Task<std::vector<FlashcardsSession>> sessions() override {
        std::vector<FlashcardsSession> copy = records;
        co_return copy;
    }
    std::optional<LearningTime> learningGoal() const override { return goal; }
    FlashcardLearningDeckFillingMode fillingMode() const override { return failIfTold(mode); }
    std::int64_t currentStreak() const override { return failIfTold(streak); }

private:
    template <class T>
    T failIfTold(T value) const {
        // The key is looked at afresh on each read, so a test can switch failures on, or change
        // the key, between two calls on the same object.
        if (failWith) throw AppError("the statistics inputs cannot be read", *failWith);
        return value;
    }
};

// The practice card has a deck of its own, separate from FakeInputs. It stays empty in these
// tests; filling inputs->terms gives this card no words.
struct PracticeInputs final : PracticeCardInputs {
    std::vector<WordRef> terms;
    LearningCourse course() const override {
        return LearningCourse::create(QStringLiteral("en"), QStringLiteral("en-de"), QStringLiteral("de"));
    }
    std::vector<WordRef> deck() const override { return terms; }
    FlashcardLearningPreferences preferences() const override { return {}; }
};

// Streak freezes switched off: the home screen's freeze host stays idle.
struct IdleFreezes final : StreakFreezeActions {
    bool isSwitchedOn() const override { return false; }
    std::optional<StreakFreezeStatus> status() const override { return std::nullopt; }
    StreakFreezeState state() const override { return {}; }
    // Every task here returns without awaiting anything, so a caller that awaits one is not held
    // up.
    QCoro::Task<void> refresh() override { co_return; }
    QCoro::Task<std::vector<std::int64_t>> use(std::vector<std::int64_t>) override { co_return std::vector<std::int64_t>{}; }
    QCoro::Task<std::vector<std::int64_t>> repair(std::vector<std::int64_t>, bool) override {
        co_return std::vector<std::int64_t>{};
    }
    QCoro::Task<void> buy() override { co_return; }
    QCoro::Task<DaySet> studiedDays() override { co_return DaySet{}; }
    QCoro::Task<void> syncTreats() override { co_return; }
};

// Keeps translated error keys in the order they arrive. The other three kinds are swallowed, so a
// test sees nothing of them.
struct StatsToasts final : ToastPresenter {
    QStringList keys;
    void showErrorToast(const QString&) override {}
    void showInfoToast(const QString&) override {}
    void showSuccessToast(const QString&) override {}
    void showTranslatedErrorToast(const QString& key) override { keys << key; }
};

// Dates are set against noon of the fixed day: a dueInHours of -2 puts the next review at 10:00,
// already past, and 48 puts it two days ahead. In the history each 0 counts as a miss and a 9
// marks the term as learned, as the expected counts show.
WordRef term(std::int64_t id, const QString& text, const QString& history, int dueInHours, int reviewedDaysAgo = 1) {
    auto w = test::lessonTerm(id, text, text + QStringLiteral("-t"));
    w->repetitions = history;
    // The day of the last review settles the order between tough terms with equally many misses,
    // so it matters for which four are shown.
    w->lastRepetitionDate = at(kStatsToday, 12).addDays(-reviewedDaysAgo);
    w->nextRepetitionDate = at(kStatsToday, 12).addSeconds(std::int64_t(dueInHours) * 3600);
    return w;
}

// Ids run on from firstId with the remembered ones first: 8 remembered and 2 missed give ids 1 to
// 8 as remember and 9 and 10 as dontRemember. With the default firstId the lessons share ids, yet
// the expected totals count a term again in each lesson.
FlashcardsSession lesson(Instant start, int minutes, int remembered, int missed, std::int64_t firstId = 1) {
    FlashcardsSession s;
    s.sessionStartedAt = start;
    // The gap between these two instants is the lesson's length, and the expected learning times
    // are added up from it.
    s.sessionUpdatedAt = start.addMinutes(minutes);
    s.completedAt = s.sessionUpdatedAt;
    for (int i = 0; i < remembered + missed; ++i) {
        WordFlashcardsSessionStats e;
        e.wordIsarId = firstId + i;
        e.outcome = i < remembered ? LearningSessionWordOutcome::remember : LearningSessionWordOutcome::dontRemember;
        s.wordStats.push_back(e);
    }
    return s;
}

// A deck with every kind of term: learned, learning (four due), new and five tough ones.
std::vector<WordRef> fullDeck() {
    // Ids 2, 3, 6 and 7 are due, their next review being one to four hours past. The tough ones
    // are 5 with four misses, 6 and 7 with three, and 8 and 9 with two. Four are shown, and 8
    // beats 9 because it was reviewed four days ago and not five. Changing a history or a date
    // here shifts several expected texts at once.
    return {
        term(1, QStringLiteral("apple"), QStringLiteral("1129"), 48),
        term(2, QStringLiteral("bridge"), QStringLiteral("11"), -2),
        term(3, QStringLiteral("candle"), QStringLiteral("12"), -1),
        term(4, QStringLiteral("dolphin"), QString(), 0),
        term(5, QStringLiteral("anchor"), QStringLiteral("00100"), 5, 2),
        term(6, QStringLiteral("whisper"), QStringLiteral("0010"), -3, 1),
        term(7, QStringLiteral("thoroughly"), QStringLiteral("000"), -4, 3),
        term(8, QStringLiteral("squirrel"), QStringLiteral("100"), 6, 4),
        term(9, QStringLiteral("rhythm"), QStringLiteral("00"), 7, 5),
        term(10, QStringLiteral("garden"), QString(), 0),
    };
}

std::vector<FlashcardsSession> lessons() {
    // The first four lessons fall in the last seven days, with 10 + 10 + 5 + 10 = 35 terms, 27 of
    // them remembered. The fifth, 12 days back, is inside the 30-day span but outside the week,
    // and the last is outside both. The 40-minute lesson counts as 30.
    return {
        lesson(at(kStatsToday, 9), 12, 8, 2),
        lesson(at(kStatsToday.addDays(-1), 18), 25, 6, 4),
        lesson(at(kStatsToday.addDays(-3), 8), 6, 4, 1),
        lesson(at(kStatsToday.addDays(-4), 20), 40, 9, 1),
        lesson(at(kStatsToday.addDays(-12), 7), 10, 3, 3),
        lesson(at(kStatsToday.addDays(-70), 7), 15, 5, 0),
    };
}

// Keeps the fakes as shared pointers, so a test and the pods work on the same objects. The model
// test further down derives from this class to reuse the setup without opening a screen.
class HomeStatisticsScreenTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        test::loadClosedLoopbackEnvironment();  // home's pages build API clients
        // With the clock standing at noon, the due terms and the seven-day and 30-day spans do not
        // depend on when the test runs.
        clockPod.overrideWith(std::make_shared<ManualClock>(at(kStatsToday, 12)));
        inputs = std::make_shared<FakeInputs>();
        homeStatsInputsPod.overrideWith(inputs);
        practice = std::make_shared<PracticeInputs>();
        practiceCardInputsPod.overrideWith(practice);
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        toasts = std::make_shared<StatsToasts>();
        toastPresenterPod.overrideWith(toasts);
        streakFreezeActionsPod.overrideWith(std::make_shared<IdleFreezes>());
        // Signing in comes after the overrides, so whatever reacts to the new user already meets
        // the fakes.
        test::signIn(QStringLiteral("u-1"));
        // A scale of 0 takes the time out of route transitions, so a push or pop is not drawn out
        // by them.
        appNavigationPod().setTransitionScale(0);
    }

    // The section alone, on the sheet's background, tall enough for every card.
    bool loadSection(test::ScreenHarness& h) {
        // The section takes its width from the rectangle, less 16 on either side: 358 in a window
        // 390 wide.
        const bool ok = h.loadQml(R"(import QtQuick
import Tavirol
Rectangle {
    color: Theme.colors.surface
    HomeStatistics { x: 16; y: 16; width: parent.width - 32 }
})");
        // Lesson and deck statistics can arrive at different times, so both must be there before a
        // test reads a card. The model is looked up again on each poll because it does not exist
        // until the QML has been built.
        return ok && h.waitFor([&] { return model(h) && model(h)->sessionStats() && model(h)->deckStats(); });
    }
    HomeStatisticsModel* model(test::ScreenHarness& h) {
        // The model is a child object of the section and not an item with a name of its own, so it
        // is found by type. The result is null while no section owns a model, and the caller has
        // to allow for that.
        for (QQuickItem* section : h.findAll(QStringLiteral("homeStatistics")))
            if (auto* m = section->findChild<HomeStatisticsModel*>()) return m;
        return nullptr;
    }
    bool openHome(test::ScreenHarness& h) {
        // The root view is loaded before the route changes, so there is a view to show the page.
        // The streak card proves that the section is up, but not that the statistics have arrived;
        // tests that need those wait for them separately.
        if (!h.loadRootView()) return false;
        appNavigationPod().go(QStringLiteral("/home"));
        return h.waitFor([&] { return !h.findAll(QStringLiteral("stats-streak")).isEmpty(); });
    }
    // Lets the entry animations and count-ups finish before a picture.
    void settleAnimations(test::ScreenHarness& h) {
        h.waitForAnimations();
        // The count-ups are listed once, after the entry animations, so one created later would
        // not be waited for. With none on screen the check passes at once.
        const auto counts = h.root()->findChildren<CountUpValue*>();
        EXPECT_TRUE(h.waitFor([&] {
            return std::none_of(counts.begin(), counts.end(), [](CountUpValue* c) { return c->running(); });
        }));
        h.settle();
    }

    std::shared_ptr<FakeInputs> inputs;
    std::shared_ptr<PracticeInputs> practice;
    std::shared_ptr<test::FakeLessonEngine> engine;
    std::shared_ptr<StatsToasts> toasts;
    // As a member, the zone is set before SetUp runs and lasts until the test object is destroyed,
    // so the dates built in SetUp and in the test bodies are both converted in UTC.
    test::ScopedTimeZone zone{"UTC"};
};

TEST_F(HomeStatisticsScreenTest, EveryCard) {
    inputs->terms = fullDeck();
    inputs->records = lessons();
    // This goal gives the month card its target of 200 terms. Without a goal there is no target to
    // show.
    inputs->goal = LearningTime::fiveMinsDaily;
    // In this mode only due terms can be practised, which is why the practice text below speaks of
    // 2 terms although 4 are shown.
    inputs->mode = FlashcardLearningDeckFillingMode::spacedRepetition;
    test::ScreenHarness h(QSize(390, 1500));
    ASSERT_TRUE(loadSection(h)) << h.lastErrors().toStdString();
    // EXPECT does not stop the test, so the loop goes on after a missing card and reports each
    // absent key.
    for (const char* key : {"stats-streak", "stats-month-goal", "stats-memory", "stats-remembered", "stats-time",
                            "stats-toughest", "statsShareButton", "stats-memory-learned", "stats-memory-learning",
                            "stats-memory-new", "statsReviewButton", "statsPracticeButton"})
        EXPECT_NE(h.find(QString::fromLatin1(key)), nullptr) << key;
    // The fill-in card gives way once enough optional cards have data; here there are recent
    // lessons, tough terms and several studied days.
    EXPECT_EQ(h.find(QStringLiteral("stats-fill-in")), nullptr);
    settleAnimations(h);

    // The fake streak is 5 and the hint counts 2 more days, so the next milestone lies at 7.
    EXPECT_EQ(h.text(QStringLiteral("statsStreakHint")), QStringLiteral("2 more days to your next milestone"));
    // Terms of the lessons within 30 days: 10 + 10 + 5 + 10 + 6 = 41. The five terms from 70 days
    // ago are left out.
    EXPECT_EQ(h.text(QStringLiteral("statsMonthGoalDone")), QStringLiteral("41"));
    EXPECT_EQ(h.text(QStringLiteral("statsMonthGoalOf")), QStringLiteral("of 200"));
    EXPECT_EQ(h.text(QStringLiteral("statsMemoryTotal")), QStringLiteral("10"));
    EXPECT_EQ(h.text(QStringLiteral("statsDueText")), QStringLiteral("4 words to review today"));
    EXPECT_EQ(h.text(QStringLiteral("statsRememberedPercent")), QStringLiteral("77%"));  // 27 of 35
    EXPECT_EQ(h.text(QStringLiteral("statsTimeValue")), QStringLiteral("1 h 13 min"));  // 12 + 25 + 6 + 30
    // Five tough terms show four; two of them are due, so only some can be practised now.
    EXPECT_EQ(h.findAll(QStringLiteral("statsToughChipText")).size(), 4);
    EXPECT_EQ(h.text(QStringLiteral("statsPracticeText")), QStringLiteral("Practise 2 of them now"));
    h.savePng(QStringLiteral("home_statistics"));

    // The lesson four days ago is the week's longest (30 minutes): its bar is full. Days
    // without lessons are low bars in the no-data colour.
    const auto bars = model(h)->timeBars();
    // The bars run from the oldest day to today, so four days ago is index 6 - 4 = 2, and index 0
    // is June 11, which has no lesson. The size is asserted first because the next lines index
    // into the list.
    ASSERT_EQ(bars.size(), 7);
    EXPECT_DOUBLE_EQ(bars[2].toMap().value(QStringLiteral("fraction")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(bars[0].toMap().value(QStringLiteral("fraction")).toDouble(), 0.1);
    EXPECT_FALSE(bars[0].toMap().value(QStringLiteral("hasData")).toBool());
}

TEST_F(HomeStatisticsScreenTest, TheExpandedSheetScrollsToEveryCardAndTheShareButton) {
    inputs->terms = fullDeck();
    inputs->records = lessons();
    inputs->goal = LearningTime::fiveMinsDaily;
    test::ScreenHarness h;  // phone-sized
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("statsShareButton")) != nullptr; }));
    auto* home = h.find(QStringLiteral("homeScreen"));
    ASSERT_NE(home, nullptr);
    auto* sheet = home->findChild<HomeSheetModel*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return sheet->measured(); }));  // it rests where it measured first
    // The sheet is moved through its model; dragTo followed by release stands for a finger that
    // lifts at the top position.
    sheet->dragTo(HomeSheet::kMax);
    sheet->release();
    settleAnimations(h);
    auto* scroller = h.find(QStringLiteral("homeSheetScroll"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return scroller->property("interactive").toBool(); }))
        << "sheet size " << sheet->size() << ", expanded " << sheet->expanded();
    // The viewport must have reached its final height, within a pixel, because the scroll distance
    // below is worked out from it.
    ASSERT_TRUE(h.waitFor([&] { return std::abs(scroller->height() - HomeSheet::kMax * home->height()) < 1; }));
    const double contentHeight = scroller->property("contentHeight").toDouble();
    ASSERT_GT(contentHeight, scroller->height());  // more than the sheet shows
    // This is the largest scroll offset: content of 2000 in a viewport of 700 would give 1300,
    // with the end of the content at the bottom edge.
    scroller->setProperty("contentY", contentHeight - scroller->height());
    h.settle();
    auto* share = h.find(QStringLiteral("statsShareButton"));
    // Mapping into the scroller gives the button's place after scrolling, with 0 at the viewport's
    // top edge. Both edges are checked, since a button cut off at the bottom would still have a
    // valid top.
    const QPointF top = share->mapToItem(scroller, QPointF(0, 0));
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + share->height(), scroller->height());
    h.savePng(QStringLiteral("home_statistics_scrolled"));

    // Collapsed, the sheet reopens at the top of its content.
    sheet->dragTo(HomeSheet::kMin);
    sheet->release();
    h.settle();
    EXPECT_EQ(scroller->property("contentY").toDouble(), 0);
}

TEST_F(HomeStatisticsScreenTest, FillInWithoutLessonsOrToughTerms) {
    // One new term, and one learning term without a miss that is due in 20 hours. Nothing is due
    // or tough, and no lesson or goal is set, which takes away each card in the list below.
    inputs->terms = {term(1, QStringLiteral("apple"), QString(), 0), term(2, QStringLiteral("bridge"), QStringLiteral("1"), 20)};
    test::ScreenHarness h;
    ASSERT_TRUE(loadSection(h)) << h.lastErrors().toStdString();
    EXPECT_NE(h.find(QStringLiteral("stats-fill-in")), nullptr);
    for (const char* key : {"stats-month-goal", "stats-remembered", "stats-time", "stats-toughest", "statsReviewButton"})
        EXPECT_EQ(h.find(QString::fromLatin1(key)), nullptr) << key;
    EXPECT_EQ(h.text(QStringLiteral("statsStreakHint")), QStringLiteral("2 more days to your next milestone"));
    inputs->streak = 0;
    // The hint is read on the next line without a wait, so the text has to be updated during the
    // emit itself.
    emit inputs->streakChanged();
    EXPECT_EQ(h.text(QStringLiteral("statsStreakHint")), QStringLiteral("Study today to start a streak!"));
    settleAnimations(h);
    h.savePng(QStringLiteral("home_statistics_fill_in"));
}

// No terms, or a deck that has not loaded: only a gap.
TEST_F(HomeStatisticsScreenTest, EmptyDeckShowsOnlyAGap) {
    // The deck stays empty at first. The QML file is loaded as the root, not through loadSection,
    // so that the implicit height read below is the section's own.
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/home/HomeStatistics.qml"))) << h.lastErrors().toStdString();
    EXPECT_EQ(h.root()->implicitHeight(), 16);
    EXPECT_EQ(h.find(QStringLiteral("stats-streak")), nullptr);
    inputs->terms = {term(1, QStringLiteral("apple"), QString(), 0)};
    // While this flag is false the term must not bring the cards up, even though the deck signal
    // is sent.
    inputs->loaded = false;
    emit inputs->deckChanged();
    EXPECT_EQ(h.find(QStringLiteral("stats-streak")), nullptr);
    inputs->loaded = true;
    emit inputs->deckChanged();
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("stats-streak")) != nullptr; }));
}

// The lesson buttons: the engine's answer decides whether the lesson opens; a failure
// toasts; either way the button is usable again.
TEST_F(HomeStatisticsScreenTest, LessonButtons) {
    inputs->terms = fullDeck();
    inputs->mode = FlashcardLearningDeckFillingMode::all;
    // The navigation runs without drawing its pages (the lesson screen is not under test).
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    test::ScreenHarness h(QSize(390, 1500));
    ASSERT_TRUE(loadSection(h)) << h.lastErrors().toStdString();
    HomeStatisticsModel* m = model(h);
    // Every tough term is practicable outside the spaced-repetition mode.
    EXPECT_EQ(m->practiceText(), QStringLiteral("Practise these 4 words"));

    // The engine refuses. It is asked once, for the four due terms, the route stays on home, and
    // no toast appears, as the exact key list checked further down shows.
    engine->prepareAnswer = false;
    m->reviewDue();
    ASSERT_TRUE(h.waitFor([&] { return !m->memoryBusy(); }));
    EXPECT_EQ(engine->calls, (QStringList{"prepare 4"}));
    EXPECT_TRUE(appNavigationPod().isHomeOnTop());

    // This time the engine throws, and the failure must reach the user as the general error key.
    engine->prepareThrows = true;
    m->practiseToughest();
    ASSERT_TRUE(h.waitFor([&] { return !m->toughestBusy(); }));
    EXPECT_EQ(toasts->keys, (QStringList{"common.errors.unknown"}));

    engine->prepareThrows = false;
    engine->prepareAnswer = true;
    m->practiseToughest();
    // Success is recognised by the route and not by the busy flag, because the lesson opens after
    // the engine has answered.
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().currentRouteNameText() == QStringLiteral("flashcardsLearning"); }));
    EXPECT_EQ(engine->calls.last(), QStringLiteral("prepare 4"));
}

// The memory card opens the word list sorted by success; coming back untouched restores the
// sort the user had.
TEST_F(HomeStatisticsScreenTest, WordListInATemporarySort) {
    inputs->terms = fullDeck();
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    HomeStatisticsModel* m = model(h);
    ASSERT_NE(m, nullptr);
    // The streak card can be on screen before the deck has been counted, so the count is waited
    // for as well.
    ASSERT_TRUE(h.waitFor([&] { return m->deckStats().has_value(); }));
    m->openWordsByMemory();
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().rootStackNames().contains(QStringLiteral("wordList")) ||
                                       appNavigationPod().tabStackNames().contains(QStringLiteral("wordList")); }));
    EXPECT_EQ(inputs->sort, WordIsarSortBy::successRateDesc);
    appNavigationPod().pop();
    // The old order comes back once the word list has closed, which may be after pop has returned,
    // hence the wait.
    EXPECT_TRUE(h.waitFor([&] { return inputs->sort == WordIsarSortBy::createDateDesc; }));
}

TEST_F(HomeStatisticsScreenTest, DaysSheets) {
    inputs->terms = fullDeck();
    inputs->records = lessons();
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    HomeStatisticsModel* m = model(h);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return m->sessionStats().has_value(); }));

    m->openTimeDays();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("statsDaysSheet")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("statsDaysTitle")), QStringLiteral("Time learning"));
    // The sheet opens on the week, so the headline equals the time card: 12 + 25 + 6 + 30 = 73
    // minutes.
    EXPECT_EQ(h.text(QStringLiteral("statsDaysHeadline")), QStringLiteral("1 h 13 min"));
    EXPECT_EQ(h.find(QStringLiteral("statsDaysHint")), nullptr);
    h.waitForAnimations();
    h.savePng(QStringLiteral("stats_days_time"));
    appNavigationPod().pop();
    // Both sheets carry the same object name. The first must be gone before the second is awaited,
    // or the old one would satisfy that wait.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("statsDaysSheet")) == nullptr; }));

    m->openRememberedDays();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("statsDaysSheet")) != nullptr; }));
    h.waitForAnimations();  // the sheet is in place
    // The second pill switches to the 30 days, where the hint stands until a bar is chosen.
    ASSERT_TRUE(h.click(QStringLiteral("pillTab_1")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("statsDaysHint")) != nullptr; }));
    // A tap on the bar of the lesson 12 days ago (index 17 of 30).
    QQuickItem* bar = h.find(QStringLiteral("statsDaysBar_17"));
    // Bars run from 29 days ago at index 0 to today at index 29, so 12 days ago is 29 - 12 = 17.
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(h.click(bar));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("statsDaysHint")) == nullptr; }));
    // That lesson had 3 remembered and 3 missed terms. Twelve days before Wednesday, June 17 is
    // Friday, June 5.
    EXPECT_EQ(h.text(QStringLiteral("statsDaysHeadline")), QStringLiteral("50%"));
    EXPECT_EQ(h.text(QStringLiteral("statsDaysCaption")), QStringLiteral("Fri, Jun 5 · of 6 words"));
    h.waitForAnimations();
    h.savePng(QStringLiteral("stats_days_remembered_month"));
}

// Inputs that cannot be read show an empty section: the model is made, each read gives its
// fallback, nothing starts, and every failure is logged with its key.
class HomeStatisticsModelTest : public HomeStatisticsScreenTest {};

TEST_F(HomeStatisticsModelTest, UnreadableInputsAreLoggedAndShownEmpty) {
    using M = HomeStatisticsModel;
    // The deck is full, so an empty result can come only from the failing reads and not from
    // missing data.
    inputs->terms = fullDeck();
    // Set before the model is built, because the constructor already reads the inputs.
    inputs->failWith = QStringLiteral("home.errors.constructor");
    // The optional lets the constructor run inside the no-throw check while the model lives on for
    // the cases below.
    std::optional<M> m;
    ASSERT_NO_THROW(m.emplace());
    EXPECT_FALSE(m->deckStats().has_value());
    EXPECT_TRUE(test::logText().contains(QStringLiteral("[home.errors.constructor]")));
    // Each call ends in a QVariant, so one table can hold flags, numbers and texts.
    struct Case {
        const char* name;
        std::function<QVariant(M&)> call;
        QVariant fallback;
    };
    const Case cases[] = {
        {"hasTerms", [](M& m) { return QVariant(m.hasTerms()); }, false},
        {"streak", [](M& m) { return QVariant(m.streak()); }, 0},
        {"showPractice", [](M& m) { return QVariant(m.showPractice()); }, false},
        {"practiceText", [](M& m) { return QVariant(m.practiceText()); }, QString()},
        {"practiseToughest",
         [](M& m) {
             // This method returns nothing, so the busy flag stands in as the result: it must be
             // down after the failed read.
             m.practiseToughest();
             return QVariant(m.toughestBusy());
         },
         false},
        {"a change of the deck",
         [this](M& m) {
             // The model's handler runs inside the emit, so an exception it let through would come
             // out at this line.
             emit inputs->deckChanged();
             return QVariant(m.deckStats().has_value());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a key of its own, such as home.errors.a_change_of_the_deck, so a log line
        // left by an earlier case cannot satisfy the check.
        const QString key = QStringLiteral("home.errors.") + QString::fromLatin1(c.name).replace(u' ', u'_');
        inputs->failWith = key;
        QVariant value;
        ASSERT_NO_THROW(value = c.call(*m));
        EXPECT_EQ(value, c.fallback);
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
    // None of the failed calls, practiseToughest included, got as far as asking the engine for a
    // lesson.
    EXPECT_TRUE(engine->calls.isEmpty());
}

}  // namespace
}  // namespace tavirol
