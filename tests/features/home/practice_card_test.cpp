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
#include <random>

namespace tavirol {
namespace {

constexpr std::int64_t kNow = 1'750'000'000LL * Instant::kMicrosPerSecond;

// By default the term fell due a minute before kNow; a positive offset puts it in the future, as 3
// * 3600 does for the countdown. The id goes into both texts, so terms with different ids also
// differ in text.
WordRef due(std::int64_t id, std::int64_t dueInSeconds = -60) {
    auto w = test::lessonTerm(id, QStringLiteral("w%1").arg(id), QStringLiteral("t%1").arg(id));
    w->lastRepetitionDate = Instant::fromMicros(kNow).addDays(-1);
    w->nextRepetitionDate = Instant::fromMicros(kNow).addSeconds(dueInSeconds);
    w->repetitions = QStringLiteral("1");
    return w;
}

// Leaves a single card type on, so the expected counts do not depend on a mix of types. The
// session limit itself is not set here: the 25 expected by DataFromTheDeck is the preference's
// default.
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
    // The override has to be in place before a model is created, so that the model and the test
    // read the same time.
    void SetUp() override {
        TempDirTest::SetUp();
        clock = std::make_shared<ManualClock>(Instant::fromMicros(kNow));
        clockPod.overrideWith(clock);
    }
    // The same object sits behind clockPod, so advancing it here moves time for code that reads
    // the pod.
    std::shared_ptr<ManualClock> clock;
};

TEST_F(PracticeCardTest, NumbersOnTheReadyFace) {
    struct Case { std::int64_t wordCount, planned; std::int64_t shown, extra; };
    // The shown count is the smaller of the two numbers, with a negative word count taken as 0.
    // The extra count is what the plan has beyond the word count, never below 0: 17 - 15 = 2. It
    // uses the raw word count, so -3 with 5 planned gives 5 - (-3) = 8.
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
    // For a limited lesson the word count is the limit, even when the deck is smaller; the 10
    // planned terms are what bring the shown number down to 10.
    EXPECT_EQ(d.wordCount, 25);
    EXPECT_EQ(d.plannedWordsCount, 10);
    EXPECT_EQ(PracticeCardFaces::faceOf(d), PracticeCardFaces::Face::ready);
    EXPECT_FALSE(d.nextDueAt);
    // Nothing due, the next one in 3 hours: the countdown.
    d = buildPracticeCardData(course(), {due(1, 3 * 3600), due(2, 5 * 3600)}, prefs, clock->now());
    EXPECT_EQ(PracticeCardFaces::faceOf(d), PracticeCardFaces::Face::countdown);
    ASSERT_TRUE(d.nextDueAt);
    // Of the two future terms, the earlier one sets the countdown: 3 hours, not 5.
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

// A deck of varied terms: new, answered and learned ones, due and not yet due (all of them
// not yet due with 4 days ahead), blank texts, texts from the information record, and
// entities (one of which decodes to a blank).
std::vector<WordRef> variedDeck(int size, std::uint32_t seed, int daysAhead = 0) {
    std::mt19937 random(seed);
    // The engine's output for a given seed is fixed by the C++ standard, while the library's
    // distributions may differ between implementations. Taking the remainder directly keeps a deck
    // the same on every platform. n must be above 0.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    const QString histories[] = {"", "", "1", "0", "12", "1111111", "9", "11119", "3333", "0101", "121212121212"};
    std::vector<WordRef> deck;
    for (int i = 1; i <= size; ++i) {
        QString text = QStringLiteral("w%1").arg(i);
        QString translation = QStringLiteral("t%1").arg(i);
        std::optional<TermInformation> information;
        // Six of the twelve outcomes alter the texts; the other six keep the plain pair, so about
        // half of a large deck is ordinary.
        switch (pick(12)) {
            case 0: text = QStringLiteral("  "); break;
            case 1: translation.clear(); break;
            case 2: text.clear(), translation.clear(); break;
            case 3: text = QStringLiteral("&nbsp;"); break;
            case 4: translation = QStringLiteral("a &amp; b"); break;
            case 5: {
                // Each side is usable from one source only: the text just from the record, as the
                // term's own is cleared below, and the translation just from the term, as the
                // record's is blank.
                TermInformation info;
                info.text = QStringLiteral("i%1").arg(i);
                info.translation = QStringLiteral(" ");
                information = info;
                text.clear();
                break;
            }
            default: break;
        }
        WordRef w = test::lessonTerm(i, text, translation);
        w->information = information;
        w->repetitions = histories[pick(std::size(histories))];
        w->lastRepetitionDate = Instant::fromMicros(kNow).addDays(-pick(20));
        // The draw covers 7 days and is moved back by 3, so dates run from 3 days before kNow to
        // just under 4 days after it. With daysAhead at 4 the earliest becomes -3 + 4 = 1 day
        // after kNow, so nothing is due.
        w->nextRepetitionDate = Instant::fromMicros(kNow).addSeconds(pick(7 * 86400) - 3 * 86400).addDays(daysAhead);
        deck.push_back(std::move(w));
    }
    return deck;
}

// The card of a lesson without a limit from the terms' facts (as its worker makes it) is the
// card made from the terms, holding the same term objects, for every kind of deck, filling
// mode, set of card types and script.
TEST_F(PracticeCardTest, UnlimitedDataFromFactsIsTheDataFromTheTerms) {
    // Only the session limit is changed, so this set covers the default card types.
    FlashcardLearningPreferences all;
    all.isUnlimitedSession = true;
    FlashcardLearningPreferences onlySpecial = all;  // no basic cards: the special cards' fallbacks
    onlySpecial.cardTypeLearningText = onlySpecial.cardTypeTranslationText = false;
    onlySpecial.cardTypeSoundOnly = onlySpecial.cardTypeTypingMode = false;
    onlySpecial.cardTypeMatchPairs = onlySpecial.cardTypeOneOfFourTranslation = onlySpecial.cardTypeOneOfFourTerm = true;
    // Each set is copied from an earlier one and then adjusted, so a change to one set carries
    // into those derived from it.
    FlashcardLearningPreferences onlyTranslationFirst = onlySpecial;
    onlyTranslationFirst.cardTypeMatchPairs = false;
    onlyTranslationFirst.cardTypeOneOfFourTranslation = onlyTranslationFirst.cardTypeOneOfFourTerm = false;
    onlyTranslationFirst.cardTypeTranslationText = true;
    // Switching off the last remaining type leaves none of the types named here on.
    FlashcardLearningPreferences none = onlyTranslationFirst;
    none.cardTypeTranslationText = false;
    FlashcardLearningPreferences termFirst = onlyTermFirst();
    // The builder that works from facts throws for a limited session, so this has to be switched
    // on.
    termFirst.isUnlimitedSession = true;

    struct Case { const char* name; int size; FlashcardLearningPreferences prefs; const char* language; int daysAhead = 0; };
    const Case cases[] = {
        {"empty", 0, all, "en"},          {"three", 3, onlySpecial, "en"},   {"small", 12, all, "en"},
        {"special", 40, onlySpecial, "en"}, {"large", 600, all, "en"},      {"script", 300, all, "ja"},
        {"term first", 200, termFirst, "en"}, {"translation first", 200, onlyTranslationFirst, "en"},
        {"no types", 50, none, "en"},     {"none due yet", 60, all, "en", 4},
    };
    for (const auto& c : cases) {
        for (const auto mode : {FlashcardLearningDeckFillingMode::all, FlashcardLearningDeckFillingMode::spacedRepetition}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", mode " << static_cast<int>(mode));
            FlashcardLearningPreferences prefs = c.prefs;
            prefs.deckFillingMode = mode;
            const LearningCourse lessonCourse = LearningCourse::create(c.language, QStringLiteral("en-de"), "de");
            // The seed depends only on the size (40 gives 47), so both filling modes of a case get
            // equal decks. The facts and both builders use this one vector, which is what lets the
            // results be compared as the same objects.
            const std::vector<WordRef> deck = variedDeck(c.size, static_cast<std::uint32_t>(c.size) + 7, c.daysAhead);
            const auto facts = LearningManagerHelper::planFactsOf(deck);

            // Seeding again with the same number before each builder starts both from the same
            // random state. Without it, two correct plans could differ merely in their random
            // choices.
            LearningManagerHelper::seedRandom(11);
            const PracticeCardData fromTerms = buildPracticeCardData(lessonCourse, deck, prefs, clock->now());
            LearningManagerHelper::seedRandom(11);
            const PracticeCardData fromFacts = buildUnlimitedPracticeCardData(lessonCourse, deck, facts, prefs, clock->now());
            EXPECT_EQ(fromFacts.words, fromTerms.words);  // the same objects, in the same order
            EXPECT_EQ(fromFacts.plannedWordsCount, fromTerms.plannedWordsCount);
            EXPECT_EQ(fromFacts.wordCount, fromTerms.wordCount);
            EXPECT_EQ(fromFacts.nextDueAt, fromTerms.nextDueAt);
            EXPECT_EQ(fromFacts.courseKey, fromTerms.courseKey);

            // The plans themselves: the same cards over the same terms.
            const std::vector<std::size_t> kept = LearningManagerHelper::unlimitedLessonPositions(facts, mode);
            // The facts passed to buildStackPlan must line up with the words one to one. If the
            // kept positions were 0 and 2, keptFacts[1] would be facts[2], the facts of the second
            // kept word.
            std::vector<LearningManagerHelper::TermPlanFacts> keptFacts;
            for (const std::size_t i : kept) keptFacts.push_back(facts[i]);
            // buildStackPlan takes this flag instead of a course, so the test derives it from the
            // language; "ja" is the one script-based case in the table.
            const bool scriptBased = std::string_view(c.language) == "ja";
            LearningManagerHelper::seedRandom(5);
            const LearningStackPlan planOfTerms = LearningManagerHelper::buildStackPlan(fromTerms.words, prefs, scriptBased);
            LearningManagerHelper::seedRandom(5);
            const LearningStackPlan planOfFacts =
                LearningManagerHelper::buildStackPlan(fromTerms.words, keptFacts, prefs, scriptBased);
            // A fatal check, because the loop below indexes both plans by the size of one of them.
            ASSERT_EQ(planOfFacts.cards.size(), planOfTerms.cards.size());
            for (std::size_t i = 0; i < planOfTerms.cards.size(); ++i) {
                EXPECT_EQ(planOfFacts.cards[i]->type(), planOfTerms.cards[i]->type()) << i;
                EXPECT_EQ(planOfFacts.cards[i]->word(), planOfTerms.cards[i]->word()) << i;
                EXPECT_EQ(planOfFacts.cards[i]->words(), planOfTerms.cards[i]->words()) << i;
            }
            EXPECT_EQ(planOfFacts.scheduledWords, planOfTerms.scheduledWords);
        }
    }
}

// Each call breaks one condition only: first three facts for four terms with valid preferences,
// then complete facts with a limited session. Either one alone must throw.
TEST_F(PracticeCardTest, UnlimitedDataFromFactsRefusesMismatchedInput) {
    const std::vector<WordRef> deck = variedDeck(4, 1);
    FlashcardLearningPreferences unlimited;
    unlimited.isUnlimitedSession = true;
    const auto facts = LearningManagerHelper::planFactsOf(deck);
    const std::vector<LearningManagerHelper::TermPlanFacts> short_(facts.begin(), facts.end() - 1);
    EXPECT_THROW(buildUnlimitedPracticeCardData(course(), deck, short_, unlimited, clock->now()), std::invalid_argument);
    EXPECT_THROW(buildUnlimitedPracticeCardData(course(), deck, facts, onlyTermFirst(), clock->now()),
                 std::invalid_argument);
}

TEST_F(PracticeCardTest, CountdownTexts) {
    struct Case { double remaining; std::int64_t days, start; QString clock; };
    // Days are rounded down, so one second short of a day is 0 days. Hours in the clock text do
    // not wrap at 24: 2 days and 23 hours read 71:00:00. Fractions are dropped and negative
    // remainders count as 0.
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
        // Uses the expected start from the table, not the result of startSeconds, so an error in
        // one function does not show up as a failure of the other.
        EXPECT_EQ(SpacedRepetitionTime::clockText(c.start), c.clock) << c.remaining;
    }
}

// Assigning a field emits nothing; only change() announces it. deck() copies the list but not the
// terms, so the model and the test share the same term objects.
struct FixedInputs final : PracticeCardInputs {
    LearningCourse current = course();
    std::vector<WordRef> terms;
    FlashcardLearningPreferences prefs = onlyTermFirst();
    LearningCourse course() const override { return current; }
    std::vector<WordRef> deck() const override { return terms; }
    FlashcardLearningPreferences preferences() const override { return prefs; }
    void change() { emit changed(); }
};

// Plain error texts and translation keys land in one list, so its size counts both. Info and
// success toasts are dropped, so an empty list says nothing about those.
struct RecordingToasts final : ToastPresenter {
    QStringList errors;
    void showErrorToast(const QString& t) override { errors << t; }
    void showInfoToast(const QString&) override {}
    void showSuccessToast(const QString&) override {}
    void showTranslatedErrorToast(const QString& key) override { errors << key; }
};

class PracticeCardModelTest : public PracticeCardTest {
protected:
    void SetUp() override {
        PracticeCardTest::SetUp();
        inputs = std::make_shared<FixedInputs>();
        // These five due terms are the source of the 5 in the shown counts and in the "prepare 5"
        // call.
        for (int i = 1; i <= 5; ++i) inputs->terms.push_back(due(i));
        practiceCardInputsPod.overrideWith(inputs);
        engine = std::make_shared<test::FakeLessonEngine>();
        lessonEnginePod.overrideWith(engine);
        toasts = std::make_shared<RecordingToasts>();
        toastPresenterPod.overrideWith(toasts);
        test::signIn(QStringLiteral("u-1"));
        appNavigationPod().setTransitionScale(0);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs from the wrong
        // screen.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    // Reads the route and not the model, so it shows that navigation really happened.
    bool inLesson() const { return appNavigationPod().currentRouteNameText() == QStringLiteral("flashcardsLearning"); }

    std::shared_ptr<FixedInputs> inputs;
    std::shared_ptr<test::FakeLessonEngine> engine;
    std::shared_ptr<RecordingToasts> toasts;
};

TEST_F(PracticeCardModelTest, TapStartsOneLessonAndOpensTheLessonScreen) {
    PracticeCardModel m;
    // Read straight after construction: a limited lesson's data is there at once, whereas the
    // unlimited card below starts from "loading".
    EXPECT_EQ(m.face(), QStringLiteral("ready"));
    EXPECT_EQ(m.shownCount(), 5);
    m.start();
    m.start();  // a double tap starts one lesson
    // Starting finishes asynchronously, so the calls are counted only after the lesson screen has
    // opened.
    ASSERT_TRUE(test::waitUntil([&] { return inLesson(); }));
    EXPECT_EQ(engine->calls.count(QStringLiteral("prepare 5")), 1);
    EXPECT_FALSE(m.starting());
}

// A lesson without a limit is planned by a worker on the deck as it was when the card was
// computed, while the terms change in place; the card holds the deck's own terms.
TEST_F(PracticeCardModelTest, UnlimitedCardPlansOnTheDeckAsItWasAndHoldsItsTerms) {
    // Has to be set before the model is created, because the card is computed from the preferences
    // at that point.
    inputs->prefs.isUnlimitedSession = true;
    PracticeCardModel m;
    // Changes the shared terms after the model was created, when the worker may not have run yet.
    // The plan must still follow the earlier histories.
    for (const WordRef& w : inputs->terms) w->repetitions = QStringLiteral("9");  // all learned now
    ASSERT_TRUE(test::waitUntil([&] { return m.face() != QStringLiteral("loading"); }));
    EXPECT_EQ(m.face(), QStringLiteral("ready"));
    ASSERT_TRUE(m.data());
    // The objects must be the deck's own, although their histories now read "9" and the plan was
    // made from the old values.
    EXPECT_EQ(m.data()->words, inputs->terms);
    EXPECT_EQ(m.shownCount(), 5);
    // Computed afresh, the learned terms give no lesson.
    m.refresh();
    // The wait ends at the first face other than "ready", and the next check expects "noCards".
    // The old face must therefore stay up during the refresh; a "loading" in between would fail
    // the test.
    ASSERT_TRUE(test::waitUntil([&] { return m.face() != QStringLiteral("ready"); }));
    EXPECT_EQ(m.face(), QStringLiteral("noCards"));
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
    // The calls are not cleared after the failed start, which recorded one as well, so 2 means the
    // second prepare has run. Waiting on starting() alone could not tell that.
    ASSERT_TRUE(test::waitUntil([&] { return !m.starting() && engine->calls.size() == 2; }));
    EXPECT_FALSE(inLesson());
    // Still only the toast from the first, failed start.
    EXPECT_EQ(toasts->errors.size(), 1);
}

TEST_F(PracticeCardModelTest, DataOfAnotherCourseDoesNothing) {
    PracticeCardModel m;
    // Assigning the course emits no change signal, so the model keeps the data it built earlier
    // while the inputs already report another course.
    inputs->current = course(QStringLiteral("en-fr"));  // switched; the data is not rebuilt yet
    m.start();
    EXPECT_FALSE(m.starting());
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(PracticeCardModelTest, QueuedRequestStartsOnlyWhileFresh) {
    struct Case { int ageSeconds; bool starts; };
    // Places the age limit of a request somewhere from 30 up to 121 seconds.
    const Case cases[] = {{121, false}, {30, true}};
    for (const auto& c : cases) {
        // Each round begins from home, so a lesson opened by one round cannot count for the next.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
        engine->calls.clear();
        PracticeCardModel m;
        ASSERT_TRUE(homeLaunchPod().request(HomeLaunchAction::lesson));
        // Time moves only after the request is made, which gives the request its age.
        clock->advanceSeconds(c.ageSeconds);
        test::waitUntil([&] { return inLesson() || !homeLaunchPod().hasPending(); });
        // The wait above may end as soon as the request is consumed, before the route changes, so
        // the lesson gets its own wait. Where no start is expected this wait runs to its end,
        // hence the short 50.
        test::waitUntil([&] { return inLesson(); }, c.starts ? 2000 : 50);
        EXPECT_EQ(inLesson(), c.starts) << c.ageSeconds;
        EXPECT_FALSE(homeLaunchPod().hasPending()) << c.ageSeconds;  // consumed either way
    }
}

TEST(HomeSheetTest, SnapsAndMeasuredSize) {
    EXPECT_NEAR(HomeSheet::measuredSize(348, 800), 0.5, 1e-9);  // (348 + 52) / 800
    EXPECT_EQ(HomeSheet::measuredSize(1000, 800), HomeSheet::kMax);
    // An empty block still gets the added 52: 52 / 800 = 0.065.
    EXPECT_EQ(HomeSheet::measuredSize(0, 800), 0.065);
    EXPECT_EQ(HomeSheet::snaps(0.5), (std::vector<double>{0.03, 0.5, 0.75}));
    // A resting size equal to either end is not listed twice, and without a measured size only the
    // two ends remain.
    EXPECT_EQ(HomeSheet::snaps(0.75), (std::vector<double>{0.03, 0.75}));
    EXPECT_EQ(HomeSheet::snaps(0.03), (std::vector<double>{0.03, 0.75}));
    EXPECT_EQ(HomeSheet::snaps(std::nullopt), (std::vector<double>{0.03, 0.75}));
    // 0.6 is 0.1 away from 0.5 but 0.15 away from 0.75, so the middle point wins.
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
    // The snap points are now 0.03, 0.6 and 0.75, so releasing at 0.74 settles on 0.75, away from
    // the resting size.
    sheet.release();
    EXPECT_TRUE(sheet.expanded());
    // Moved by the user, it stays; the new resting size is a snap point.
    sheet.measure(348, 800);
    EXPECT_EQ(sheet.size(), HomeSheet::kMax);
    // The middle point follows the latest measurement, (348 + 52) / 800 = 0.5, and replaces the
    // earlier 0.6 even though the sheet itself does not move.
    EXPECT_EQ(sheet.snapList(), (QVariantList{0.03, 0.5, 0.75}));
}

}  // namespace
}  // namespace tavirol
