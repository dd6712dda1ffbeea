// The practice card: its data from the deck and the lesson preferences, the numbers on its
// ready face, the countdown texts, starting a lesson (also from a queued request), and the
// home sheet's sizes.
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/home_launch.h"
#include "features/home/home_sheet.h"
#include "platform/toast_presenter.h"
#include "shared/components/practice_card.h"
#include "shared/components/spaced_repetition_countdown.h"
#include "support/fake_lesson_engine.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

constexpr std::int64_t kNow = 1'750'000'000LL * Instant::kMicrosPerSecond;

WordRef due(std::int64_t id, std::int64_t dueInSeconds = -60) {
    auto w = test::lessonTerm(id, QStringLiteral("w%1").arg(id), QStringLiteral("t%1").arg(id));
    w->lastRepetitionDate = Instant::fromMicros(kNow).addDays(-1);
    w->nextRepetitionDate = Instant::fromMicros(kNow).addSeconds(dueInSeconds);
    w->repetitions = QStringLiteral("1");
    return w;
}

FlashcardLearningPreferences onlyTermFirst() {
    FlashcardLearningPreferences p;
    p.cardTypeTranslationText = p.cardTypeSoundOnly = p.cardTypeTypingMode = false;
    p.cardTypeMatchPairs = p.cardTypeOneOfFourTranslation = p.cardTypeOneOfFourTerm = false;
    p.cardTypeLearningText = true;
    p.isUnlimitedSession = false;  // a lesson of sessionWordsLimit (25) terms
    return p;
}

LearningCourse course(const QString& key = QStringLiteral("en-de")) {
    LearningCourse c = LearningCourse::create(QStringLiteral("en"), key, QStringLiteral("de"));
    return c;
}

class PracticeCardTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        clock = std::make_shared<ManualClock>(Instant::fromMicros(kNow));
        clockPod.overrideWith(clock);
    }
    std::shared_ptr<ManualClock> clock;
};

TEST_F(PracticeCardTest, NumbersOnTheReadyFace) {
    struct Case { std::int64_t wordCount, planned; std::int64_t shown, extra; };
    const Case cases[] = {{25, 10, 10, 0}, {15, 17, 15, 2}, {15, 15, 15, 0}, {0, 0, 0, 0}, {-3, 5, 0, 8}};
    for (const auto& c : cases) {
        PracticeCardData d;
        d.wordCount = c.wordCount;
        d.plannedWordsCount = c.planned;
        EXPECT_EQ(PracticeCardFaces::shownCount(d), c.shown) << c.wordCount << "/" << c.planned;
        EXPECT_EQ(PracticeCardFaces::extraCount(d), c.extra) << c.wordCount << "/" << c.planned;
    }
}

TEST_F(PracticeCardTest, DataFromTheDeck) {
    auto prefs = onlyTermFirst();
    prefs.deckFillingMode = FlashcardLearningDeckFillingMode::spacedRepetition;
    std::vector<WordRef> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(due(i));
    // A limited lesson of 25 whose plan uses the 10 due terms.
    PracticeCardData d = buildPracticeCardData(course(), ten, prefs, clock->now());
    EXPECT_EQ(d.wordCount, 25);
    EXPECT_EQ(d.plannedWordsCount, 10);
    EXPECT_EQ(PracticeCardFaces::faceOf(d), PracticeCardFaces::Face::ready);
    EXPECT_FALSE(d.nextDueAt);
    // Nothing due, the next one in 3 hours: the countdown.
    d = buildPracticeCardData(course(), {due(1, 3 * 3600), due(2, 5 * 3600)}, prefs, clock->now());
    EXPECT_EQ(PracticeCardFaces::faceOf(d), PracticeCardFaces::Face::countdown);
    ASSERT_TRUE(d.nextDueAt);
    EXPECT_EQ(d.nextDueAt->micros, kNow + 3 * 3600 * Instant::kMicrosPerSecond);
    // An empty deck: the invitation.
    d = buildPracticeCardData(course(), {}, prefs, clock->now());
    EXPECT_EQ(PracticeCardFaces::faceOf(d), PracticeCardFaces::Face::noCards);
    // Unlimited: the word count is the number of words.
    prefs.isUnlimitedSession = true;
    d = buildPracticeCardData(course(), ten, prefs, clock->now());
    EXPECT_EQ(d.wordCount, 10);
    EXPECT_EQ(d.courseKey, course().courseKeyValue());
}

TEST_F(PracticeCardTest, CountdownTexts) {
    struct Case { double remaining; std::int64_t days, start; QString clock; };
    const Case cases[] = {
        {86400, 1, 86400, "24:00:00"},
        {86399, 0, 86399, "23:59:59"},
        {2 * 86400 + 23 * 3600, 2, 2 * 86400 + 23 * 3600, "71:00:00"},
        {3725, 0, 3725, "01:02:05"},
        {0.9, 0, 0, "00:00:00"},
        {-5, 0, 0, "00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpacedRepetitionTime::wholeDays(c.remaining), c.days) << c.remaining;
        EXPECT_EQ(SpacedRepetitionTime::startSeconds(c.remaining), c.start) << c.remaining;
        EXPECT_EQ(SpacedRepetitionTime::clockText(c.start), c.clock) << c.remaining;
    }
}

struct FixedInputs final : PracticeCardInputs {
    LearningCourse current = course();
    std::vector<WordRef> terms;
    FlashcardLearningPreferences prefs = onlyTermFirst();
    LearningCourse course() const override { return current; }
    std::vector<WordRef> deck() const override { return terms; }
    FlashcardLearningPreferences preferences() const override { return prefs; }
    void change() { emit changed(); }
};

struct RecordingToasts final : ToastPresenter {
    QStringList errors;
    void showErrorToast(const QString& t) override { errors << t; }
    void showInfoToast(const QString&) override {}
    void showTranslatedErrorToast(const QString& key) override { errors << key; }
};

class PracticeCardModelTest : public PracticeCardTest {
protected:
    void SetUp() override {
        PracticeCardTest::SetUp();
        inputs = std::make_shared<FixedInputs>();
        for (int i = 1; i <= 5; ++i) inputs->terms.push_back(due(i));
        practiceCardInputsPod.overrideWith(inputs);
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        toasts = std::make_shared<RecordingToasts>();
        toastPresenterPod.overrideWith(toasts);
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    bool inLesson() const { return appNavigationPod().currentRouteNameText() == QStringLiteral("flashcardsLearning"); }

    std::shared_ptr<FixedInputs> inputs;
    std::shared_ptr<test::FakeLessonEngine> engine;
    std::shared_ptr<RecordingToasts> toasts;
};

TEST_F(PracticeCardModelTest, TapStartsOneLessonAndOpensTheLessonScreen) {
    PracticeCardModel m;
    EXPECT_EQ(m.face(), QStringLiteral("ready"));
    EXPECT_EQ(m.shownCount(), 5);
    m.start();
    m.start();  // a double tap starts one lesson
    ASSERT_TRUE(test::waitUntil([&] { return inLesson(); }));
    EXPECT_EQ(engine->calls.count(QStringLiteral("prepare 5")), 1);
    EXPECT_FALSE(m.starting());
}

TEST_F(PracticeCardModelTest, FailedStartToastsAndReenables) {
    engine->prepareThrows = true;
    PracticeCardModel m;
    m.start();
    ASSERT_TRUE(test::waitUntil([&] { return !m.starting(); }));
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("common.errors.unknown")});
    EXPECT_FALSE(inLesson());
    EXPECT_TRUE(m.tappable());
    // Nothing playable: no lesson, tappable again, no toast.
    engine->prepareThrows = false;
    engine->prepareAnswer = false;
    m.start();
    ASSERT_TRUE(test::waitUntil([&] { return !m.starting() && engine->calls.size() == 2; }));
    EXPECT_FALSE(inLesson());
    EXPECT_EQ(toasts->errors.size(), 1);
}

TEST_F(PracticeCardModelTest, DataOfAnotherCourseDoesNothing) {
    PracticeCardModel m;
    inputs->current = course(QStringLiteral("en-fr"));  // switched; the data is not rebuilt yet
    m.start();
    EXPECT_FALSE(m.starting());
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(PracticeCardModelTest, QueuedRequestStartsOnlyWhileFresh) {
    struct Case { int ageSeconds; bool starts; };
    const Case cases[] = {{121, false}, {30, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
        engine->calls.clear();
        PracticeCardModel m;
        ASSERT_TRUE(homeLaunchPod().request(HomeLaunchAction::lesson));
        clock->advanceSeconds(c.ageSeconds);
        test::waitUntil([&] { return inLesson() || !homeLaunchPod().hasPending(); });
        test::waitUntil([&] { return inLesson(); }, c.starts ? 2000 : 50);
        EXPECT_EQ(inLesson(), c.starts) << c.ageSeconds;
        EXPECT_FALSE(homeLaunchPod().hasPending()) << c.ageSeconds;  // consumed either way
    }
}

TEST(HomeSheetTest, SnapsAndMeasuredSize) {
    EXPECT_NEAR(HomeSheet::measuredSize(348, 800), 0.5, 1e-9);  // (348 + 52) / 800
    EXPECT_EQ(HomeSheet::measuredSize(1000, 800), HomeSheet::kMax);
    EXPECT_EQ(HomeSheet::measuredSize(0, 800), 0.065);
    EXPECT_EQ(HomeSheet::snaps(0.5), (std::vector<double>{0.03, 0.5, 0.75}));
    EXPECT_EQ(HomeSheet::snaps(0.75), (std::vector<double>{0.03, 0.75}));
    EXPECT_EQ(HomeSheet::snaps(0.03), (std::vector<double>{0.03, 0.75}));
    EXPECT_EQ(HomeSheet::snaps(std::nullopt), (std::vector<double>{0.03, 0.75}));
    EXPECT_EQ(HomeSheet::nearestSnap(0.6, {0.03, 0.5, 0.75}), 0.5);
    EXPECT_EQ(HomeSheet::nearestSnap(0.1, {0.03, 0.5, 0.75}), 0.03);
}

TEST(HomeSheetTest, ARestingSheetFollowsItsBlockAndAMovedOneStays) {
    HomeSheetModel sheet;
    sheet.measure(348, 800);
    EXPECT_NEAR(sheet.size(), 0.5, 1e-9);
    // The practice card grew (words were added): the resting sheet shows all of the block.
    sheet.measure(428, 800);
    EXPECT_NEAR(sheet.size(), 0.6, 1e-9);  // (428 + 52) / 800
    sheet.dragTo(0.74);
    sheet.release();
    EXPECT_TRUE(sheet.expanded());
    // Moved by the user, it stays; the new resting size is a snap point.
    sheet.measure(348, 800);
    EXPECT_EQ(sheet.size(), HomeSheet::kMax);
    EXPECT_EQ(sheet.snapList(), (QVariantList{0.03, 0.5, 0.75}));
}

}  // namespace
}  // namespace tavirol
