// The lesson engine over the real term store and database: answers with re-insertion,
// once-per-lesson scoring, roll-back of a failed answer, undo, the end of a lesson with its
// reports, the start and a change of settings.
#include "../term_store_test_base.h"
#include "services/firebase/remote_config.h"
#include "shared/managers/learning_manager.h"
#include "shared/managers/learning_manager_helper.h"
#include "shared/managers/learning_manager_ports.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/flashcards_sessions_service.h"
#include "support/fake_remote_config_source.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <deque>
#include <random>
#include <signal.h>
#include <sqlite3.h>

namespace tavirol {

// Plays lessons on the learning manager over a real database, with recording doubles for the
// reports around it and scripted random draws. A test stores terms and preferences with
// openCourse(), plans a stack with start() or lays its own through LearningManagerTestAccess,
// answers through lm(), and then compares the term in the deck, the stored term and the lesson
// record, which have to agree. SQL triggers that refuse a write stand behind the failure cases.
// The last two tests work as a pair: one answers in a child process, the other kills it and reads
// the database again.
class LearningManagerTestAccess {
public:
    // Puts a hand-made stack (listed bottom first) in place of the planned one.
    static void setCards(LearningManager& m, std::vector<CardRef> cards) {
        m.cards_ = std::move(cards);
        // The planned count is set along with the stack, so both describe the same lesson when the
        // engine later reads them.
        m.plannedCardsCount_ = static_cast<std::int64_t>(m.cards_.size());
    }
};

namespace test {
namespace {

class RecordingTreats final : public LessonTreatsReporter {
public:
    // Both kinds of report go into one list, so a test can check their order as well as their
    // content.
    QStringList calls;
    std::vector<TreatAward> awards;
    QCoro::Task<std::vector<TreatAward>> reportSessionFinished(std::int64_t answers, bool completed, QString eventId,
                                                               std::optional<Instant>,
                                                               std::int64_t objectiveCorrect) override {
        // Gives a line such as "finished 1 0 session-5 0": one answer, not completed, the event
        // id, and no objective correct answers.
        calls << QStringLiteral("finished %1 %2 %3 %4").arg(answers).arg(completed).arg(eventId).arg(objectiveCorrect);
        // The const view makes this a copy, so `awards` stays filled for a further report.
        co_return std::as_const(awards);
    }
    QCoro::Task<void> reportCurrentProgress() override {
        calls << "progress";
        co_return;
    }
    std::optional<TreatsAmounts> currentAmounts() const override { return TreatsAmounts::builtIn(); }
};

class RecordingShortcuts final : public AppShortcutsService {
public:
    int lessonsDone = 0;
    QCoro::Task<void> noteLessonDone() override {
        ++lessonsDone;
        co_return;
    }
};

class RecordingReviewPrompt final : public LearningSessionReviewPrompt {
public:
    int asked = 0;
    QCoro::Task<void> requestReviewAfterLearningSession() override {
        ++asked;
        co_return;
    }
};

class RecordingIntegrity final : public LearningSessionIntegrityReporter {
public:
    // Grows in step with `counts`: the entry at one index in both lists comes from the same
    // report.
    QStringList reasons;
    std::vector<SessionIntegrityCounts> counts;
    QCoro::Task<void> logLearningSessionIntegrityIssue(CrashCourseFacts, QString reason,
                                                       SessionIntegrityCounts c) override {
        reasons << reason;
        counts.push_back(c);
        co_return;
    }
};

// Draws scripted values (clamped into range), then the bottom of the range.
class ScriptedRandom final : public RandomSource {
public:
    // Used from the front, one value for each draw. A test that scripts nothing gets 0 every time,
    // which puts a failed card at the very bottom.
    std::deque<std::size_t> next;
    // Keeps the bound of every draw, so a test can check the range asked for, or that no draw was
    // made at all.
    std::vector<std::size_t> bounds;
    std::size_t below(std::size_t bound) override {
        bounds.push_back(bound);
        if (next.empty()) return 0;
        const std::size_t v = next.front();
        next.pop_front();
        // The bound has to be at least 1 here, since subtracting 1 from an unsigned 0 would wrap
        // round to the largest value and clamp nothing.
        return std::min(v, bound - 1);
    }
};

class LearningManagerTest : public TermStoreTest {
protected:
    // All doubles are installed before a test first reaches the manager through lm(), so the
    // manager cannot have picked up the real services by then.
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
        remote = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remote));
        treats = std::make_shared<RecordingTreats>();
        lessonTreatsReporterPod.overrideWith(treats);
        shortcuts = std::make_shared<RecordingShortcuts>();
        appShortcutsServicePod.overrideWith(shortcuts);
        review = std::make_shared<RecordingReviewPrompt>();
        learningSessionReviewPromptPod.overrideWith(review);
        integrity = std::make_shared<RecordingIntegrity>();
        learningSessionIntegrityReporterPod.overrideWith(integrity);
        random = std::make_shared<ScriptedRandom>();
        randomSourcePod.overrideWith(random);
    }
    // The latest-record value and the manager both work on the store, so they are let go before
    // the base class takes it down.
    void TearDown() override {
        lastSessionPod.overrideWith(nullptr);
        learningProvider.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }

    // Swipe cards only, every term, in the recommended order; unlimited unless a limit is given.
    static FlashcardLearningPreferences swipePrefs(std::int64_t limit = 0) {
        FlashcardLearningPreferences p;
        p.cardTypeMatchPairs = p.cardTypeOneOfFourTerm = p.cardTypeOneOfFourTranslation = false;
        p.cardTypeSoundOnly = p.cardTypeTranslationText = p.cardTypeTypingMode = false;
        p.deckFillingMode = FlashcardLearningDeckFillingMode::all;
        // A limit of 0 means unlimited: swipePrefs() sets the flag and leaves 25 in the limit
        // field, while swipePrefs(15) clears the flag and sets 15.
        p.isUnlimitedSession = limit == 0;
        p.sessionWordsLimit = limit == 0 ? 25 : limit;
        return p;
    }

    // Stores the terms and the user's preferences, signs the user in (the deck loads).
    // Later calls replace the deck's terms (a table's next case).
    void openCourse(const QStringList& texts, const FlashcardLearningPreferences& prefs = swipePrefs()) {
        if (profileStarted) {
            // The ids are gathered first and deleted in one call, so the loop does not walk over
            // the deck while its terms are being removed.
            std::vector<std::int64_t> ids;
            for (const WordRef& w : wordsServicePod().currentDeck()) ids.push_back(w->id);
            run(wordsServicePod().deleteWords(ids));
            for (const QString& t : texts) storeTerm(spanish, t);
            setPrefs(prefs);
            // No sign-in happens on this path, so the deck has to be loaded by hand after the
            // terms and preferences have been replaced.
            run(wordsServicePod().loadDeckForCourse(spanish, true));
        } else {
            // Terms and preferences are stored before the sign-in, because the sign-in reads both;
            // a term stored afterwards would be missing from the deck.
            for (const QString& t : texts) storeTerm(spanish, t);
            UserPreference p{"u1"};
            p.currentLearningCourseKey = spanish.courseKeyValue();
            p.flashcardLearningPreferences = prefs;
            run(UserPreferenceRepository().updateUserPreferences(p));
            run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        }
        ASSERT_TRUE(profile().currentCourse());
        // The deck may hold more than `texts`, since some tests store terms of their own before
        // they call this.
        ASSERT_GE(wordsServicePod().currentDeck().size(), static_cast<std::size_t>(texts.size()));
    }
    void setPrefs(const FlashcardLearningPreferences& prefs) {
        // Starts from the current state, so the course key and the other preferences are carried
        // over unchanged.
        UserPreference p = userPreferencesPod().state();
        p.flashcardLearningPreferences = prefs;
        run(userPreferencesPod().updateCurrentUserPreferences(p));
    }
    // Preparation that yields no playable lesson returns false and fails the test here. A failing
    // ASSERT leaves just this helper, so callers check the stack themselves where it matters.
    void start() { ASSERT_TRUE(runTask(lm().prepareLearningCards())); }

    LearningManager& lm() { return learningProvider(); }
    // The stack's terms, bottom first.
    QStringList stackTexts() {
        QStringList out;
        // A card without a single word of its own is shown as "*", which keeps the positions in
        // the list equal to those in the stack.
        for (const CardRef& c : lm().cards()) out << (c->word() ? WordIsarX::displayText(*c->word()) : "*");
        return out;
    }
    // Hands out the deck's own shared object, not a copy, so scores set by the engine later can be
    // read through it. Case is ignored, the first match wins, and null means no such term.
    WordRef deckTerm(const QString& text) {
        for (const WordRef& w : wordsServicePod().currentDeck()) {
            if (WordIsarX::displayText(*w).compare(text, Qt::CaseInsensitive) == 0) return w;
        }
        return nullptr;
    }
    // Reads the row afresh from the database. Set against the shared deck object, it shows whether
    // memory and store agree.
    std::optional<WordIsar> storedTerm(std::int64_t id) { return db().collection<WordIsar>().get(id); }
    std::optional<FlashcardsSession> storedRecord(std::int64_t id) { return db().collection<FlashcardsSession>().get(id); }

    LearningCourse spanish;
    std::shared_ptr<FakeRemoteConfigSource> remote;
    std::shared_ptr<RecordingTreats> treats;
    std::shared_ptr<RecordingShortcuts> shortcuts;
    std::shared_ptr<RecordingReviewPrompt> review;
    std::shared_ptr<RecordingIntegrity> integrity;
    std::shared_ptr<ScriptedRandom> random;
};

TEST_F(LearningManagerTest, AFailedSwipeGoesBackUndoTakesItOutAndTheEndReportsAPartialLesson) {
    openCourse({"uno", "dos", "tres"});
    start();
    ASSERT_EQ(lm().cards().size(), 3u);
    ASSERT_TRUE(lm().activeSession());
    // Remembered here because the active session is gone after the end, while its row is still to
    // be checked.
    const std::int64_t recordId = lm().activeSession()->id;
    ASSERT_TRUE(storedRecord(recordId));
    const WordRef top = lm().currentTerm();
    const QString topText = WordIsarX::displayText(*top);
    // `top` is the very object the engine will change, so its earlier state has to be copied
    // before the first answer.
    const WordProgressSnapshot before = WordProgressSnapshot::fromWord(*top);

    runTask(lm().dontRememberCard());
    // Two cards left: the failed card goes to the bottom.
    ASSERT_EQ(lm().cards().size(), 3u);
    EXPECT_EQ(lm().cards().front()->word(), top);
    // The two cards left give 2 / 2 = 1 possible position, so there was one draw with a bound of
    // 1.
    EXPECT_EQ(random->bounds, std::vector<std::size_t>{1});
    // A failed answer adds "0" to the history and a remembered one adds "1".
    EXPECT_EQ(top->repetitions, before.repetitions + "0");
    EXPECT_EQ(storedTerm(top->id)->repetitions, top->repetitions);
    EXPECT_EQ(storedRecord(recordId)->wordStats.size(), 1u);
    ASSERT_EQ(lm().actions().size(), 1u);

    runTask(lm().undoAction());
    EXPECT_EQ(lm().cards().size(), 3u);  // the copy is gone, the card is on top again
    EXPECT_EQ(lm().currentTerm(), top);
    // Checks that the re-inserted card was taken out again; otherwise the term would be in the
    // stack both on top and at the bottom.
    EXPECT_EQ(std::count_if(lm().cards().begin(), lm().cards().end(), [&](const CardRef& c) { return c->word() == top; }), 1);
    EXPECT_EQ(WordProgressSnapshot::fromWord(*top), before);
    EXPECT_EQ(WordProgressSnapshot::fromWord(*storedTerm(top->id)), before);
    EXPECT_TRUE(lm().activeSession()->wordStats.empty());
    EXPECT_TRUE(storedRecord(recordId)->wordStats.empty());
    EXPECT_TRUE(lm().actions().empty());
    EXPECT_FALSE(lm().isUndoing());

    runTask(lm().rememberCard());
    // The undo has also lifted the once-per-lesson limit for this term: after an answer that was
    // taken back, the new one is scored again.
    EXPECT_EQ(top->repetitions, before.repetitions + "1");
    // Taken before the end, since the event id of the report is built from it and the active
    // session will be gone.
    const Instant startedAt = lm().activeSession()->sessionStartedAt;
    runTask(lm().endSession());
    EXPECT_FALSE(lm().activeSession());
    const auto ended = storedRecord(recordId);
    ASSERT_TRUE(ended);
    // One term is answered and two cards are still in the stack, so the lesson counts as partial
    // and not as completed.
    EXPECT_EQ(ended->completionStatus, SessionCompletionStatus::partial);
    EXPECT_EQ(ended->wordStats.size(), 1u);
    // The treats tally can go on after endSession() has returned, so the recorded calls are read
    // once it is done.
    runTask(lm().awaitTreatsTally());
    ASSERT_FALSE(treats->calls.isEmpty());
    // The undone failure is not counted: one answer is reported, with 0 for a lesson not
    // completed.
    EXPECT_EQ(treats->calls.front(), QStringLiteral("finished 1 0 session-%1 0").arg(startedAt.micros));
    EXPECT_EQ(review->asked, 1);
    EXPECT_EQ(shortcuts->lessonsDone, 1);
    EXPECT_NE(topText, QString());
}

TEST_F(LearningManagerTest, TheReinsertionPositionIsDrawnFromTheLowerHalf) {
    // r = cards left after the answer; the draw is over max(1, r / 2) positions from the bottom.
    struct Case {
        int terms;
        std::size_t draw;
        std::size_t expectedBound;
    };
    // A bound of 0: no draw, the last card leaves the stack.
    for (const Case c : {Case{1, 0, 0}, Case{2, 0, 1}, Case{4, 0, 1}, Case{5, 1, 2}, Case{9, 3, 4}}) {
        SCOPED_TRACE(c.terms);
        QStringList texts;
        // The number of terms is part of each text, so the terms of one case cannot be mistaken
        // for those of the case before.
        for (int i = 0; i < c.terms; ++i) texts << QStringLiteral("w%1-%2").arg(c.terms).arg(i);
        openCourse(texts);
        start();
        // Cleared after the start, so that draws made while planning do not mix with the one made
        // by the answer.
        random->bounds.clear();
        // With 9 terms, 8 are left after the answer and the bound is 8 / 2 = 4; a draw of 3 then
        // puts the card at index 3 from the bottom. With 2 terms, 1 / 2 gives 0, which is raised
        // to 1.
        random->next = {c.draw};
        const WordRef top = lm().currentTerm();
        runTask(lm().dontRememberCard());
        // With a single term nothing is left to put the card behind, so even a failed card leaves
        // and the stack is empty.
        if (c.expectedBound == 0) {
            EXPECT_TRUE(random->bounds.empty());
            EXPECT_TRUE(lm().cards().empty());
            continue;
        }
        EXPECT_EQ(random->bounds, std::vector<std::size_t>{c.expectedBound});
        // The failed card was taken from the top and put back lower down, so the size is the same
        // as before.
        ASSERT_EQ(lm().cards().size(), static_cast<std::size_t>(c.terms));
        EXPECT_EQ(lm().cards()[c.draw]->word(), top);
    }
}

TEST_F(LearningManagerTest, AFailedSaveRollsTheAnswerBackEverywhere) {
    openCourse({"uno", "dos"});
    start();
    const WordRef top = lm().currentTerm();
    const CardRef topCard = lm().currentCard();
    const WordProgressSnapshot before = WordProgressSnapshot::fromWord(*top);
    const Instant updatedAt = lm().activeSession()->sessionUpdatedAt;
    // Moves the time on, so that a record still carrying the time of the failed answer would
    // differ from `updatedAt` below.
    clock->advanceMicros(5 * Instant::kMicrosPerSecond);
    // Refuses updates of the lesson table alone. The term's own write is not blocked, so finding
    // the old term in the store shows that it was rolled back too.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON FlashcardsSession BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    // The task ends normally although the save fails: the engine catches the error, puts
    // everything back and logs it.
    runTask(lm().rememberCard());

    EXPECT_TRUE(lm().activeSession()->wordStats.empty());
    EXPECT_EQ(lm().activeSession()->sessionUpdatedAt, updatedAt);
    EXPECT_EQ(WordProgressSnapshot::fromWord(*top), before);
    EXPECT_EQ(WordProgressSnapshot::fromWord(*storedTerm(top->id)), before);
    // The very same card object is on top again, not a new card about the same term.
    EXPECT_EQ(lm().currentCard(), topCard);
    EXPECT_EQ(lm().cards().size(), 2u);
    EXPECT_EQ(lm().cardsRevision(), 1);
    EXPECT_TRUE(lm().actions().empty());
    EXPECT_FALSE(lm().isCompletingCard());
    EXPECT_EQ(countInLog("Error completing learning card"), 1);

    // Once the store works again the same card is answered normally.
    sql("DROP TRIGGER refuse;");
    runTask(lm().rememberCard());
    EXPECT_EQ(lm().actions().size(), 1u);
    // One entry and not two, so the refused answer left nothing behind in the record.
    EXPECT_EQ(storedRecord(lm().activeSession()->id)->wordStats.size(), 1u);
}

// An answer stores its scored term and the lesson record in one write transaction, and a
// refused record leaves the term as stored before as well.
TEST_F(LearningManagerTest, AnAnswerIsOneWriteTransaction) {
    openCourse({"uno", "dos"});
    start();
    int commits = 0;
    // The hook adds one for each commit and returns 0 by way of the comma; any other value would
    // make SQLite turn the commit into a rollback.
    sqlite3_commit_hook(db().raw(), [](void* count) { return ++*static_cast<int*>(count), 0; }, &commits);
    const WordRef top = lm().currentTerm();
    runTask(lm().rememberCard());
    // Two separate transactions would give 2 here, and a stop between them could keep the score
    // without its record entry.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(storedTerm(top->id)->repetitions, top->repetitions);
    EXPECT_EQ(storedRecord(lm().activeSession()->id)->wordStats.size(), 1u);

    const WordRef next = lm().currentTerm();
    const QString storedHistory = storedTerm(next->id)->repetitions;
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON FlashcardsSession BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The commit hook still points at this counter, so it is set back before the refused answer.
    commits = 0;
    int rolledBack = 0;
    sqlite3_rollback_hook(db().raw(), [](void* count) { ++*static_cast<int*>(count); }, &rolledBack);
    runTask(lm().rememberCard());
    // Both hooks hold addresses of local variables, so they are removed before the function
    // returns and the connection runs on.
    sqlite3_commit_hook(db().raw(), nullptr, nullptr);
    sqlite3_rollback_hook(db().raw(), nullptr, nullptr);
    EXPECT_GE(rolledBack, 1);
    EXPECT_EQ(storedTerm(next->id)->repetitions, storedHistory);
    EXPECT_EQ(next->repetitions, storedHistory);
    // Still the entry of the first answer; the refused one added nothing.
    EXPECT_EQ(storedRecord(lm().activeSession()->id)->wordStats.size(), 1u);
}

// A large deck's lesson is planned by a worker: with the same seed the same random lesson
// comes twice (the worker continues this thread's random sequence), and a lesson cleared
// while the worker plans does not start.
TEST_F(LearningManagerTest, ALargeDecksLessonIsPlannedByAWorkerLikeASmallOnes) {
    constexpr int kTerms = 2100;
    // One transaction around all the inserts spares a commit for each of the 2100 terms.
    db().writeTxn([&] {
        for (int i = 0; i < kTerms; ++i) {
            WordIsar w = WordIsar::create("u1", {.course = spanish,
                                                 .languagePair = spanish.languagePair(),
                                                 .text = "t" + QString::number(i),
                                                 .translation = "r" + QString::number(i)});
            w.languagePairString = LanguagePairX::stringValue(spanish.languagePair());
            WordIsarLinks::putWithLinks(db(), w);
        }
    });
    FlashcardLearningPreferences prefs = swipePrefs(25);
    // With a random order the stack depends on the seed, which gives the comparison of the two
    // lessons its meaning.
    prefs.order = FlashcardLearningOrder::random;
    openCourse({"uno"}, prefs);
    ASSERT_GE(wordsServicePod().currentDeck().size(), static_cast<std::size_t>(kTerms));

    QStringList lessons[2];
    for (auto& lesson : lessons) {
        // Seeded before each start, so both plans begin at the same point of the random sequence;
        // without the second call the second lesson would go on where the first one stopped.
        LearningManagerHelper::seedRandom(11);
        start();
        lesson = stackTexts();
    }
    // The limit of 25 holds although more than 2100 terms are in the deck.
    EXPECT_EQ(lessons[0].size(), 25);
    EXPECT_EQ(lessons[0], lessons[1]);

    // The lessons above may have the deck read again; the worker plans only over the whole deck.
    ASSERT_TRUE(waitUntil([&] {
        return !wordsServicePod().isDeckLoading() && wordsServicePod().currentDeck().size() >= std::size_t(kTerms);
    }));
    // The task runs at once up to its first wait, so the clear on the next line comes while the
    // plan is still being made.
    auto starting = lm().prepareLearningCards();
    lm().clearLearningStack();
    // The abandoned start answers false and does not throw, and its late plan must not fill the
    // cleared stack.
    EXPECT_FALSE(runTask(std::move(starting)));
    EXPECT_TRUE(lm().cards().empty());
    EXPECT_FALSE(lm().hasStarted());
}

TEST_F(LearningManagerTest, EachTermIsScoredOncePerLesson) {
    struct Case {
        const char* name;
        bool switchOff;
        bool oneOfFourFirst;  // a one-of-four card about the term comes before its swipe card
        // One value for each record entry about the term, in the order of the answers; true means
        // that the answer was recorded but did not change the term's schedule.
        std::vector<bool> expectedNotScheduled;
        // The number of characters added to the term's history, which is the number of entries
        // that were scored.
        int expectedHistoryGrowth;
    };
    const Case cases[] = {
        {"a repeated failure", false, false, {false, true}, 1},
        {"switched off", true, false, {false, false}, 2},
        {"one-of-four before the swipe", false, true, {true, false}, 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the lesson starts, and written for every case, so a switch turned on by one
        // case does not carry over to the next.
        remote->values["is_once_per_lesson_scoring_disabled"] = c.switchOff ? "true" : "false";
        QStringList texts;
        for (int i = 0; i < 5; ++i) texts << QStringLiteral("t%1-%2").arg(round).arg(i);
        ++round;
        openCourse(texts);
        start();
        const WordRef term = lm().currentTerm();
        const QString history = term->repetitions;
        if (c.oneOfFourFirst) {
            // The term comes first, followed by three others from the deck.
            std::vector<WordRef> four{term};
            for (const WordRef& w : wordsServicePod().currentDeck()) {
                if (w != term && four.size() < 4) four.push_back(w);
            }
            // Listed bottom first: the one-of-four card is on top and is answered first, then the
            // swipe card about the same term.
            LearningManagerTestAccess::setCards(
                lm(), {std::make_shared<OriginFirstCard>(term), std::make_shared<OneOfFourTermCard>(four)});
            runTask(lm().completeOneOfFourCard(0));
            runTask(lm().rememberCard());
        } else {
            WordRef other;
            for (const WordRef& w : wordsServicePod().currentDeck()) {
                if (w != term) other = w;
            }
            // The failed term goes below the one card left, so the stack turns from other, term
            // into term, other. The other card therefore has to be answered before the copy comes
            // up.
            LearningManagerTestAccess::setCards(
                lm(), {std::make_shared<OriginFirstCard>(other), std::make_shared<OriginFirstCard>(term)});
            runTask(lm().dontRememberCard());  // goes back to the bottom
            runTask(lm().rememberCard());      // the other card
            runTask(lm().dontRememberCard());  // the copy
        }
        std::vector<bool> notScheduled;
        // Entries about the other card are passed over, and an entry without the mark counts as
        // scored.
        for (const auto& e : lm().activeSession()->wordStats) {
            if (e.wordIsarId == term->id) notScheduled.push_back(e.notScheduled.value_or(false));
        }
        EXPECT_EQ(notScheduled, c.expectedNotScheduled);
        // The record keeps both answers in each case, while the history grows by the scored ones
        // alone.
        EXPECT_EQ(term->repetitions.size() - history.size(), static_cast<qsizetype>(c.expectedHistoryGrowth));
    }
}


TEST_F(LearningManagerTest, AMatchPairsAnswerScoresEachTermByItsMistakesAndUndoTakesAllFiveBack) {
    openCourse({"ana", "bea", "cid", "dan", "eva"});
    start();
    std::vector<WordRef> five;
    for (const char* t : {"ana", "bea", "cid", "dan", "eva"}) {
        // The terms are looked up by text, so that five[0] to five[4] are ana to eva whatever
        // order the deck or the planned stack has.
        five.push_back(deckTerm(t));
        ASSERT_TRUE(five.back()) << t << ' ' << stackTexts().join(',').toStdString();
    }
    LearningManagerTestAccess::setCards(lm(), {std::make_shared<MatchPairsCard>(five)});
    std::vector<WordProgressSnapshot> before;
    for (const WordRef& w : five) before.push_back(WordProgressSnapshot::fromWord(*w));

    // a: none, b: one, c: three; d and e are missing from the map (no mistakes).
    runTask(lm().completeMatchPairsCard({{five[0]->id, 0}, {five[1]->id, 1}, {five[2]->id, 3}}));

    ASSERT_EQ(lm().actions().size(), 1u);
    const RepetitionAction& action = lm().actions().back();
    // One term with three mistakes is enough to make the whole card count as incorrect, although
    // three of the five terms had none.
    EXPECT_EQ(action.event, LearningSessionAnswerEvent::swipeIncorrect);
    EXPECT_EQ(action.snapshots.size(), 4u);  // b came out almost: nothing to keep
    const auto& stats = lm().activeSession()->wordStats;
    // Every term gets its own entry, in the order of the card, so stats[1] is bea and stats[2] is
    // cid.
    ASSERT_EQ(stats.size(), 5u);
    EXPECT_EQ(stats[1].outcome, LearningSessionWordOutcome::almost);
    EXPECT_EQ(stats[2].outcome, LearningSessionWordOutcome::dontRemember);
    EXPECT_EQ(five[1]->repetitions, before[1].repetitions);
    // Taken from a term without mistakes and then compared with the others, so the test does not
    // fix which character stands for a remembered pair.
    const QString rememberChar = five[0]->repetitions.right(1);
    // Index 1 is left out because a term that came out almost keeps its history as it was.
    for (int i : {0, 2, 3, 4}) {
        EXPECT_EQ(five[i]->repetitions.size(), before[i].repetitions.size() + 1) << i;
        EXPECT_EQ(storedTerm(five[i]->id)->repetitions, five[i]->repetitions) << i;
    }
    EXPECT_EQ(five[3]->repetitions.right(1), rememberChar);
    EXPECT_EQ(five[4]->repetitions.right(1), rememberChar);
    EXPECT_EQ(five[2]->repetitions.right(1), "0");
    EXPECT_NE(rememberChar, "0");

    // The five results belong to one action, so a single undo has to restore all of them, in
    // memory and in the store.
    runTask(lm().undoAction());
    EXPECT_TRUE(lm().activeSession()->wordStats.empty());
    EXPECT_TRUE(storedRecord(lm().activeSession()->id)->wordStats.empty());
    for (std::size_t i = 0; i < five.size(); ++i) {
        EXPECT_EQ(WordProgressSnapshot::fromWord(*five[i]), before[i]) << i;
        EXPECT_EQ(WordProgressSnapshot::fromWord(*storedTerm(five[i]->id)), before[i]) << i;
    }
    ASSERT_EQ(lm().cards().size(), 1u);
    EXPECT_TRUE(lm().currentCard()->isMatchPairs());
}

TEST_F(LearningManagerTest, ASettingsChangeKeepsTheCardsToComeWithinTheNewBudget) {
    struct Case {
        std::int64_t startLimit;
        // Every one of these answers is right, so no card goes back and each takes exactly one
        // card off the stack.
        int answered;
        std::int64_t newLimit;
        std::size_t expectedCards;
        // The answers already given plus the cards still to come: 10 + 15 = 25 in the first case,
        // 16 + 0 = 16 in the second, where the 9 cards left are dropped.
        std::int64_t expectedPlanned;
    };
    // 15 -> 25 after 10 answers: the 5 left stay and 10 new come; a limit below the answered
    // count leaves nothing to do.
    for (const Case c : {Case{15, 10, 25, 15, 25}, Case{25, 16, 15, 0, 16}}) {
        SCOPED_TRACE(c.newLimit);
        QStringList texts;
        // Forty terms are more than either limit, so there are enough unused ones to fill up with.
        for (int i = 0; i < 40; ++i) texts << QStringLiteral("s%1-%2").arg(c.startLimit).arg(i);
        openCourse(texts, swipePrefs(c.startLimit));
        start();
        ASSERT_EQ(lm().cards().size(), static_cast<std::size_t>(c.startLimit));
        for (int i = 0; i < c.answered; ++i) runTask(lm().rememberCard());
        // Held before the change, to check afterwards that the cards to come were kept and not
        // drawn anew.
        std::vector<WordRef> left;
        for (const CardRef& card : lm().cards()) left.push_back(card->word());

        setPrefs(swipePrefs(c.newLimit));
        lm().applyChangedSettings();

        EXPECT_EQ(lm().cards().size(), c.expectedCards);
        EXPECT_EQ(lm().plannedCardsCount(), c.expectedPlanned);
        std::set<std::int64_t> ids;
        for (const CardRef& card : lm().cards()) ids.insert(card->word()->id);
        // A set drops repeats, so equal sizes mean that each term appears once.
        EXPECT_EQ(ids.size(), lm().cards().size());  // no term twice
        if (c.expectedCards > 0) {
            for (const WordRef& w : left) EXPECT_TRUE(ids.contains(w->id));
            // Terms already answered in this lesson must not be used to fill the larger budget.
            for (const RepetitionAction& a : lm().actions()) EXPECT_FALSE(ids.contains(a.word->id));
        }
        EXPECT_EQ(lm().activeSession()->plannedWordsCount,
                  c.answered + static_cast<std::int64_t>(c.expectedCards));
    }
}

TEST_F(LearningManagerTest, AStartWhoseRecordCannotBeSavedLeavesNoLessonAndCountsNone) {
    openCourse({"uno", "dos"});
    // A start inserts a new record, so this trigger refuses the insert and not an update as in the
    // tests about answers.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON FlashcardsSession BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Unlike an answer, whose failed save is caught and logged, a start passes the error on to its
    // caller.
    EXPECT_ANY_THROW(runTask(lm().prepareLearningCards()));
    EXPECT_TRUE(lm().cards().empty());
    EXPECT_FALSE(lm().activeSession());
    EXPECT_FALSE(lm().hasStarted());
    // The lesson counter must not move before the record is stored, or a failed start would count
    // as a lesson.
    EXPECT_FALSE(writer->calls.join(',').contains("count"));

    sql("DROP TRIGGER refuse;");
    start();
    EXPECT_EQ(lm().cards().size(), 2u);
    // The count arrives some time after the start, so it is waited for. It is 1, which shows again
    // that the refused start was not counted.
    waitUntil([&] { return writer->calls.join(',').contains("count 1"); });
}

TEST_F(LearningManagerTest, ALessonOfBlankTermsIsReportedOncePerRun) {
    for (int i = 0; i < 2; ++i) storeTerm(spanish, " ", " ");
    // Adds no terms; the call is here for the sign-in, which loads the two blank terms stored
    // above.
    openCourse({});
    ASSERT_EQ(wordsServicePod().currentDeck().size(), 2u);
    // Both attempts meet the same unplayable deck, yet a single report is expected for the two.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(runTask(lm().prepareLearningCards()));
    waitUntil([&] { return !integrity->reasons.isEmpty(); });
    EXPECT_EQ(integrity->reasons, QStringList{"Stack plan is not playable after filtering blank terms"});
    // The raw count still includes the blank terms. They are filtered out before planning, hence
    // the zeros in the log line below.
    EXPECT_EQ(integrity->counts.front().rawWordsCount, 2);
    EXPECT_EQ(integrity->counts.front().blankRawWordsCount, 2);
    EXPECT_EQ(countInLog("Learning session integrity issue: Stack plan is not playable after filtering blank terms; "
                         "rawWords=2; preparedWords=0; plannedCards=0; renderableCards=0"),
              1);
    // The key is made of the reason, the course key and the counts, so the second attempt gives
    // the same key as the first and finds it already in the set.
    EXPECT_TRUE(lm().reportedIntegrityIssues().contains(LearningManager::integrityIssueKey(
        "Stack plan is not playable after filtering blank terms", spanish.courseKeyValue(), 2, 0, 0, 0, 2, 0)));
}

TEST_F(LearningManagerTest, TheEndIsSharedRetriedAfterAFailedSaveAndRefusesUndo) {
    openCourse({"uno", "dos"});
    start();
    runTask(lm().rememberCard());
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON FlashcardsSession BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The error reaches the caller, and the checks that follow show the state a retry needs: no
    // end in progress, and the session still active.
    EXPECT_ANY_THROW(runTask(lm().endSession()));
    EXPECT_FALSE(lm().isEnding());
    EXPECT_TRUE(lm().activeSession());
    // Nothing is reported for a lesson whose end is not stored; otherwise the retry would report
    // it a second time.
    EXPECT_TRUE(treats->calls.isEmpty());

    sql("DROP TRIGGER refuse;");
    // The call runs up to its first wait at once, so the end is already in progress when the
    // second call comes in.
    auto first = lm().endSession();
    auto second = lm().endSession();  // waits for the same end
    EXPECT_TRUE(lm().isEnding());
    // The second call is awaited first, to show that it finishes with the shared end whatever the
    // order of waiting.
    runTask(std::move(second));
    runTask(std::move(first));
    runTask(lm().awaitTreatsTally());
    EXPECT_FALSE(lm().activeSession());
    // Two calls and one earlier failure still lead to one report, one review request and one
    // finished lesson.
    EXPECT_EQ(treats->calls.filter("finished").size(), 1);
    EXPECT_EQ(review->asked, 1);
    EXPECT_EQ(shortcuts->lessonsDone, 1);

    runTask(lm().undoAction());
    EXPECT_EQ(lm().actions().size(), 1u);  // refused once the end began
}

TEST_F(LearningManagerTest, ALessonEndedWithoutAnswersIsAbandonedAndOnlyAsksForAReview) {
    openCourse({"uno"});
    start();
    const std::int64_t id = lm().activeSession()->id;
    runTask(lm().endSession());
    // With no answer at all the lesson is abandoned and not partial, and the tally below has no
    // result.
    EXPECT_EQ(storedRecord(id)->completionStatus, SessionCompletionStatus::abandoned);
    EXPECT_EQ(runTask(lm().awaitTreatsTally()), std::nullopt);
    EXPECT_TRUE(treats->calls.isEmpty());
    EXPECT_EQ(shortcuts->lessonsDone, 0);
    // The review request is not awaited by the end, so the test waits for it to arrive.
    waitUntil([&] { return review->asked == 1; });
    // An answer after the end finds no record and is rolled back.
    runTask(lm().rememberCard());
    // The end leaves the stack in place, and the rolled-back answer puts its card on it again,
    // which is the one change the revision shows.
    EXPECT_EQ(lm().cards().size(), 1u);
    EXPECT_EQ(lm().cardsRevision(), 1);
}


TEST_F(LearningManagerTest, AFillingModeChangeKeepsOnlyWhatTheNewModeAllowsWithinTheLesson) {
    struct Case {
        const char* name;
        FlashcardLearningDeckFillingMode from;
        FlashcardLearningDeckFillingMode to;
        std::size_t expectedCardsBefore;
        std::size_t expectedCardsAfter;  // after one answer and the change
    };
    // Three terms are due, three are scheduled for tomorrow; the answered term is never drawn
    // again and nothing that is not due comes in with spaced repetition.
    const Case cases[] = {
        {"all -> spaced repetition", FlashcardLearningDeckFillingMode::all,
         FlashcardLearningDeckFillingMode::spacedRepetition, 6, 2},
        {"spaced repetition -> all", FlashcardLearningDeckFillingMode::spacedRepetition,
         FlashcardLearningDeckFillingMode::all, 3, 5},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashcardLearningPreferences prefs = swipePrefs();
        prefs.deckFillingMode = c.from;
        QStringList due;
        for (int i = 0; i < 3; ++i) due << QStringLiteral("due%1-%2").arg(round).arg(i);
        openCourse(due, prefs);
        std::set<std::int64_t> lateIds;
        for (int i = 0; i < 3; ++i) {
            WordIsar late = storeTerm(spanish, QStringLiteral("late%1-%2").arg(round).arg(i));
            // Written straight to the database, which the loaded deck does not know about; the
            // reload below brings the new date in.
            late.nextRepetitionDate = clock->now().addDays(1);
            db().writeTxn([&] { db().collection<WordIsar>().put(late); });
            lateIds.insert(late.id);
        }
        ++round;
        clock->advanceMicros(Instant::kMicrosPerSecond);  // the new terms are due from now on
        run(wordsServicePod().loadDeckForCourse(spanish, true));
        start();
        ASSERT_EQ(lm().cards().size(), c.expectedCardsBefore);
        // Together with `left` this gives the expected plan: 6 + 2 - 5 = 3 for the first case and
        // 3 + 5 - 2 = 6 for the second.
        const std::int64_t plannedBefore = lm().plannedCardsCount();
        const WordRef answered = lm().currentTerm();
        runTask(lm().rememberCard());
        const std::size_t left = lm().cards().size();

        prefs.deckFillingMode = c.to;
        setPrefs(prefs);
        lm().applyChangedSettings();

        EXPECT_EQ(lm().cards().size(), c.expectedCardsAfter) << stackTexts().join(',').toStdString();
        EXPECT_EQ(lm().plannedCardsCount(),
                  plannedBefore + static_cast<std::int64_t>(c.expectedCardsAfter) - static_cast<std::int64_t>(left));
        // The record counts the one answer plus the cards to come, which gives the same 3 and 6 as
        // the plan.
        EXPECT_EQ(lm().activeSession()->plannedWordsCount, 1 + static_cast<std::int64_t>(c.expectedCardsAfter));
        ASSERT_TRUE(lm().preferences());
        EXPECT_EQ(lm().preferences()->deckFillingMode, c.to);
        for (const CardRef& card : lm().cards()) {
            // The answered term is checked in both directions, since a wider mode could otherwise
            // bring it back as a new card.
            EXPECT_NE(card->word()->id, answered->id);
            if (c.to == FlashcardLearningDeckFillingMode::spacedRepetition) {
                EXPECT_FALSE(lateIds.contains(card->word()->id)) << WordIsarX::displayText(*card->word()).toStdString();
            }
        }
        // The next answer goes on as usual on the rebuilt stack.
        runTask(lm().rememberCard());
        EXPECT_EQ(lm().actions().size(), 2u);
        EXPECT_EQ(lm().cards().size(), c.expectedCardsAfter - 1);
    }
}

TEST_F(LearningManagerTest, TypingResultsScoreTheTermAndMoveTheRunOfCorrectAnswers) {
    struct Case {
        const char* name;
        LearningSessionWordOutcome outcome;
        LearningSessionAnswerEvent event;
        bool goesBack;
        // The swipe before makes it 1. A correct typing answer takes it to 2, a partial one leaves
        // it at 1, and a wrong one sets it to 0.
        int expectedRun;  // after one correct swipe and the typing result
        QString expectedHistoryTail;
    };
    // The outcome and event as the typing card reports a correct, partial and wrong answer.
    const Case cases[] = {
        {"correct", LearningSessionWordOutcome::remember, LearningSessionAnswerEvent::typingCorrect, false, 2, "1"},
        {"partial", LearningSessionWordOutcome::almost, LearningSessionAnswerEvent::ignored, false, 1, ""},
        {"wrong", LearningSessionWordOutcome::dontRemember, LearningSessionAnswerEvent::typingIncorrect, true, 0, "0"},
    };
    // Milestones have to be on, because no run is counted without them; a step of 10 keeps any
    // from being raised within two answers.
    remote->values["learning_flashcards_config"] = R"({"session_milestones": {"enabled": true, "milestone_step": 10}})";
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        for (int i = 0; i < 5; ++i) texts << QStringLiteral("y%1-%2").arg(round).arg(i);
        ++round;
        openCourse(texts);
        start();
        std::vector<WordRef> terms;
        for (const QString& t : texts) terms.push_back(deckTerm(t));
        // Bottom first: three typing cards, the typed term, and a swipe card on top.
        LearningManagerTestAccess::setCards(
            lm(), {std::make_shared<TypingModeCard>(terms[0]), std::make_shared<TypingModeCard>(terms[1]),
                   std::make_shared<TypingModeCard>(terms[2]), std::make_shared<TypingModeCard>(terms[3]),
                   std::make_shared<OriginFirstCard>(terms[4])});
        // Answers the swipe card on top, which brings the typed term up and sets the run to 1.
        runTask(lm().rememberCard());
        ASSERT_EQ(lm().consecutiveCorrectCount(), 1);
        const WordRef typed = terms[3];
        const QString history = typed->repetitions;

        runTask(lm().handleTypingResult(c.outcome, c.event));

        ASSERT_EQ(lm().actions().size(), 2u);
        EXPECT_EQ(lm().actions().back().event, c.event);
        EXPECT_EQ(lm().actions().back().cardType, RepetitionWordCardType::typingMode);
        EXPECT_EQ(lm().consecutiveCorrectCount(), c.expectedRun);
        const WordFlashcardsSessionStats& entry = lm().activeSession()->wordStats.back();
        EXPECT_EQ(entry.wordIsarId, typed->id);
        EXPECT_EQ(entry.outcome, c.outcome);
        EXPECT_EQ(storedRecord(lm().activeSession()->id)->wordStats.size(), 2u);
        // A partial typing answer does add one character to the history, unlike an almost in match
        // pairs. Its value is not checked, so the tail in the table stays empty.
        if (c.outcome == LearningSessionWordOutcome::almost) {
            EXPECT_EQ(typed->repetitions.size(), history.size() + 1);
        } else {
            EXPECT_EQ(typed->repetitions, history + c.expectedHistoryTail);
        }
        EXPECT_EQ(storedTerm(typed->id)->repetitions, typed->repetitions);
        // Three cards were left: a card that goes back lands at the bottom, as a typing card.
        ASSERT_EQ(lm().cards().size(), c.goesBack ? 4u : 3u);
        // The three cards left give a bound of 1, so the bottom is the one position the card can
        // go to.
        if (c.goesBack) {
            EXPECT_EQ(lm().cards().front()->word(), typed);
            EXPECT_EQ(lm().cards().front()->type(), RepetitionWordCardType::typingMode);
        }
    }
}

TEST_F(LearningManagerTest, MilestonesComeOncePerCountAndFollowTheSwipeFailurePolicy) {
    struct Case {
        const char* policy;
        int expectedRun;
        std::set<int> expectedShown;
        std::vector<int> expectedRaised;  // the milestone raised by each answer, 0 for none
        // One less than before, since the last answer was right and the undo takes it out.
        int expectedRunAfterUndo;
    };
    // Step 2; answers: right, right, left, right, right. A left swipe breaks the run, or is
    // passed over with "ignore_left_swipe"; a count already reached is not raised again.
    const Case cases[] = {
        {"breaks", 2, {2}, {0, 2, 0, 0, 0}, 1},
        {"ignore_left_swipe", 4, {2, 4}, {0, 2, 0, 0, 4}, 3},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        // Read for the next lesson, so it is set before openCourse() and start(). The policy name
        // goes in where %1 stands.
        remote->values["learning_flashcards_config"] =
            QStringLiteral(R"({"session_milestones": {"enabled": true, "milestone_step": 2,
                              "regular_swipe_failure_policy": "%1"}})")
                .arg(c.policy)
                .toStdString();
        QStringList texts;
        // Six terms cover the five answers. With the failed card put back, two cards are left for
        // the undo and the answer after it.
        for (int i = 0; i < 6; ++i) texts << QStringLiteral("m%1-%2").arg(round).arg(i);
        ++round;
        openCourse(texts);
        start();
        ASSERT_TRUE(lm().milestoneConfig().enabled);
        std::vector<int> raised;
        for (const bool right : {true, true, false, true, true}) {
            // With "breaks" the run goes 1, 2, 0, 1, 2, and the second 2 is already in the shown
            // set. With "ignore_left_swipe" it goes 1, 2, 2, 3, 4, so 4 is new.
            runTask(right ? lm().rememberCard() : lm().dontRememberCard());
            raised.push_back(lm().activeMilestone() ? lm().activeMilestone()->count : 0);
            // Dismissed at once, so that the next answer's entry can come from that answer alone.
            if (lm().activeMilestone()) lm().dismissActiveMilestone(lm().activeMilestone()->count);
            EXPECT_FALSE(lm().activeMilestone());
        }
        EXPECT_EQ(raised, c.expectedRaised);
        EXPECT_EQ(lm().consecutiveCorrectCount(), c.expectedRun);
        EXPECT_EQ(lm().shownMilestones(), c.expectedShown);

        // Undo counts the run again from the answers left; reached counts stay reached.
        runTask(lm().undoAction());
        EXPECT_EQ(lm().consecutiveCorrectCount(), c.expectedRunAfterUndo);
        EXPECT_EQ(lm().shownMilestones(), c.expectedShown);
        // Brings the run back to 2 or 4, a count that has been shown before, so nothing is raised
        // a second time.
        runTask(lm().rememberCard());
        EXPECT_FALSE(lm().activeMilestone());
    }
    // Switched off: no run is counted and nothing is raised.
    remote->values["learning_flashcards_config"] = R"({"session_milestones": {"enabled": false, "milestone_step": 1}})";
    openCourse({"off-1", "off-2"});
    start();
    runTask(lm().rememberCard());
    // With a step of 1 the first right answer would have raised a milestone if the switch were
    // ignored.
    EXPECT_EQ(lm().consecutiveCorrectCount(), 0);
    EXPECT_FALSE(lm().activeMilestone());
}

TEST_F(LearningManagerTest, TheLatestRecordFollowsTheLessonToItsEnd) {
    openCourse({"uno", "dos"});
    LastSession& last = lastSessionPod();
    std::vector<std::optional<FlashcardsSession>> seen;
    QObject::connect(&last, &LastSession::changed, [&] { seen.push_back(last.value()); });
    // The course is chosen but has no lesson yet, so the first value is empty.
    EXPECT_EQ(runTask(last.firstValue()), std::nullopt);

    start();
    const std::int64_t id = lm().activeSession()->id;
    // Each step is waited for before the next begins; changes that follow closely could otherwise
    // arrive as one, and three could no longer be counted at the end.
    waitUntil([&] { return last.value() && last.value()->id == id; });
    runTask(lm().rememberCard());
    waitUntil([&] { return last.value() && last.value()->wordStats.size() == 1; });
    runTask(lm().endSession());
    EXPECT_FALSE(lm().activeSession());
    // What the result screen reads once the engine has let go of the record.
    waitUntil([&] { return last.value() && last.value()->completionStatus != SessionCompletionStatus::inProgress; });
    ASSERT_TRUE(last.value());
    EXPECT_EQ(last.value()->id, id);
    // One of the two cards was answered, so the lesson ends as partial.
    EXPECT_EQ(last.value()->completionStatus, SessionCompletionStatus::partial);
    EXPECT_EQ(last.value()->wordStats.size(), 1u);
    EXPECT_GE(seen.size(), 3u);  // the start, the answer, the end
}


// ---- durability: a process answering in a loop, killed at random moments ----

constexpr char kKillTestDbVar[] = "TAVIROL_KILL_TEST_DB";

// Run by the test below in a child process: answers in a loop on the database of the
// folder it is given and prints a line for every answer once it has completed.
TEST_F(LearningManagerTest, DISABLED_AnswerLoopForKillTest) {
    // Set by the parent process. Started by hand without it, the test fails at once and touches no
    // database.
    const QString folder = qEnvironmentVariable(kKillTestDbVar);
    ASSERT_FALSE(folder.isEmpty());
    // Takes the place of the store the fixture opened, so that the answers go to the folder that
    // outlives this process.
    service = std::make_shared<IsarService>([folder] { return folder; });
    service->setCollections(isarCollections());
    isarServicePod.overrideWith(service);
    run(service->init());
    const auto existing = db().collection<LearningCourse>().where().findAll();
    // An existing course means that an earlier round has already filled this database, and its
    // terms are used again.
    if (existing.empty()) {
        spanish = storeCourse("en-US_es-ES", "u1");
        QStringList texts;
        for (int i = 0; i < 60; ++i) texts << QStringLiteral("k%1").arg(i);
        openCourse(texts);
    } else {
        spanish = existing.front();
        // Stores no terms; it signs the user in, and the deck then loads from what earlier rounds
        // left.
        openCourse({});
    }
    QTextStream out(stdout);
    QElapsedTimer running;
    running.start();
    // An upper limit, so the child does not go on for ever if its parent goes away without killing
    // it.
    while (running.elapsed() < 30'000) {
        if (lm().cards().empty()) {
            // In a new process the stack is empty and there is no active session, so the first
            // pass goes straight to the start of a lesson.
            if (lm().activeSession()) runTask(lm().endSession());
            ASSERT_TRUE(runTask(lm().prepareLearningCards()));
        }
        const WordRef term = lm().currentTerm();
        const std::size_t answers = lm().actions().size();
        runTask(lm().rememberCard());
        // A failed save is rolled back without an error, so the grown action list is what tells
        // that the answer was really stored. Without this check the line below could report an
        // answer that is not in the database.
        ASSERT_EQ(lm().actions().size(), answers + 1);
        // Written after the answer has completed: each line is a promise that the parent checks in
        // the database.
        out << "ANSWER " << term->id << ' ' << lm().activeSession()->id << ' ' << term->repetitions << '\n';
        // Without a flush, finished lines could wait in the buffer and be lost with the process,
        // which would leave the parent little to check.
        out.flush();
    }
}

TEST_F(LearningManagerTest, NoCompletedAnswerIsLostWhenTheProcessIsKilled) {
    struct Reported {
        std::int64_t termId;
        std::int64_t recordId;
        QString history;
    };
    // One folder serves all rounds, so the same database goes through 25 kills in a row.
    const QString folder = path("killed");
    QDir().mkpath(folder);
    std::mt19937 generator{std::random_device{}()};
    // Grows over all rounds, so answers of early rounds are checked again after each later kill.
    std::vector<Reported> reported;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kKillTestDbVar, folder);
        child.setProcessEnvironment(env);
        // Keeps error output apart, so that it cannot land in the middle of an answer line.
        child.setProcessChannelMode(QProcess::SeparateChannels);
        // Starts this same test program again, narrowed to the disabled answer loop.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=LearningManagerTest.DISABLED_AnswerLoopForKillTest"});
        ASSERT_TRUE(child.waitForStarted(10'000));
        const int answersBeforeKill = std::uniform_int_distribution<int>(1, 12)(generator);
        QByteArray output;
        int seen = 0;
        QElapsedTimer waiting;
        waiting.start();
        // Three ways out: enough answers seen, 30 seconds gone, or a child that has stopped by
        // itself. The check after the loop tells the first from the other two.
        while (seen < answersBeforeKill && waiting.elapsed() < 30'000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
            seen = static_cast<int>(output.count("ANSWER "));
        }
        ASSERT_GE(seen, answersBeforeKill) << child.readAllStandardError().toStdString() << output.toStdString();
        // A random moment inside the next answers.
        QElapsedTimer pause;
        pause.start();
        const int pauseMicros = std::uniform_int_distribution<int>(0, 3000)(generator);
        // Spins instead of sleeping, as a sleep is too coarse for a pause of 0 to 3000
        // microseconds. The factor 1000 turns microseconds into nanoseconds.
        while (pause.nsecsElapsed() < pauseMicros * 1000LL) {
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // The database is opened again once the child is gone, so no two processes work on it at
        // the same time.
        ASSERT_TRUE(child.waitForFinished(10'000));
        // Answers printed between the last read and the kill are still in the pipe, and they have
        // to be in the database too.
        output += child.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (!line.startsWith("ANSWER ")) continue;
            // "ANSWER " is 7 characters long; term id, record id and history follow. A line cut
            // within its history still has three parts, and the shortened history is still a
            // beginning of the stored one.
            const QList<QByteArray> parts = line.mid(7).split(' ');
            if (parts.size() != 3) continue;  // cut by the kill while being written
            reported.push_back({parts[0].toLongLong(), parts[1].toLongLong(), QString::fromUtf8(parts[2])});
        }

        // Reopened after the kill, the database holds every reported answer.
        auto reopened = std::make_shared<IsarService>([folder] { return folder; });
        reopened->setCollections(isarCollections());
        runTask(reopened->init());
        isar::Isar& killedDb = *reopened->published();
        for (const Reported& r : reported) {
            const auto term = killedDb.collection<WordIsar>().get(r.termId);
            ASSERT_TRUE(term) << round;
            // A beginning and not an equal text, because later answers, among them one stored but
            // not yet printed, may have added to the history.
            EXPECT_TRUE(term->repetitions.startsWith(r.history)) << round << ' ' << r.termId;
            const auto record = killedDb.collection<FlashcardsSession>().get(r.recordId);
            ASSERT_TRUE(record) << round;
            // The entry has to be there along with the score, since both belong to one
            // transaction; a term without its entry would mean half an answer.
            EXPECT_TRUE(std::any_of(record->wordStats.begin(), record->wordStats.end(),
                                    [&](const WordFlashcardsSessionStats& e) { return e.wordIsarId == r.termId; }))
                << round << ' ' << r.termId;
        }
    }
    // Each of the 25 rounds waited for at least one answer, so a smaller number would mean that
    // lines were read but not understood.
    EXPECT_GE(reported.size(), 25u);
}

}  // namespace
}  // namespace test
}  // namespace tavirol
