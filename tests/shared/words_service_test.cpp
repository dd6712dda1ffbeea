/*
 * Tests WordsService, which keeps one course's terms in memory as the current deck and writes
 * answers, new terms and deletions back to the database. The fixture stores two courses of user
 * u1; a test stores terms, loads a deck with runTask, then compares the deck with the stored rows,
 * the log and the recorded reports. Tests of overlapping work first hold the database or the deck
 * worker, start the loads, act in between, and only then release the hold and run the tasks to
 * their end. That order fixes which step overlaps which, without relying on timing.
 */
#include "base/async/deck_work_pool.h"
#include "base/async/in_background.h"
#include "shared/models/words_sync_records.h"
#include "shared/services/remote_dictionary_identity.h"
#include "shared/services/words_sync/words_sync_repository.h"
#include "term_store_test_base.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <set>

namespace tavirol::test {
namespace {

// Both courses are stored before each test, so they have ids and their decks can be loaded by id.
// They belong to the same user, which makes it possible to check that a term of one stays out of
// the other's deck.
class WordsServiceTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
        german = storeCourse("de-DE_en-US", "u1");
    }
    // Asks the pod on each call instead of keeping the reference, since one test replaces the
    // service through overrideWith.
    WordsService& words() { return wordsServicePod(); }
    // These are display texts, not stored ones: a term stored as "gato" is read here as "Gato".
    std::vector<QString> deckTexts() {
        std::vector<QString> out;
        for (const auto& w : words().currentDeck()) out.push_back(WordIsarX::displayText(*w));
        return out;
    }
    // `count` terms in each course, interleaved, each linked to an information record whose
    // text is "es <n>" or "de <n>" for the term "<n>".
    void storeInterleavedTermsWithInformation(int count) {
        // One transaction covers all the terms. The two courses take turns inside the loop, so a
        // range of ids that spans one course's terms also spans records of the other; a count of
        // 2100 stores 4200 terms.
        db().writeTxn([&] {
            for (int i = 0; i < count; ++i) {
                for (auto* course : {&spanish, &german}) {
                    WordIsar w = WordIsar::create("u1", {.course = *course,
                                                         .languagePair = course->languagePair(),
                                                         .text = QString::number(i),
                                                         .translation = QString::number(i)});
                    w.languagePairString = LanguagePairX::stringValue(course->languagePair());
                    TermInformation info;
                    // The terms of both courses have the same text "<n>", so only this prefix
                    // tells whether a term was given the record of its own course.
                    info.text = (course == &spanish ? "es " : "de ") + QString::number(i);
                    info.translation = info.text + "-t";
                    w.information = info;
                    WordIsarLinks::putWithLinks(db(), w);
                }
            }
        });
    }
    LearningCourse spanish, german;
};

// ---- deck loads ----

TEST_F(WordsServiceTest, LoadsOfOneKeyShareOneReadAndAForcedLoadReadsOnceMore) {
    storeTerm(spanish, "gato");
    // The count starts after the term is stored and is used further down to show that a repeated
    // load of a loaded deck stays silent.
    int notifications = 0;
    QObject::connect(&words(), &WordsService::changed, [&] { ++notifications; });
    // The gate holds database work back, so all three loads are asked for before the first one can
    // finish.
    auto repairs = gateDatabase();
    auto first = words().loadDeckForCourse(spanish);
    auto same = words().loadDeckForCourse(spanish);         // shares the running load
    auto forced = words().loadDeckForCourse(spanish, true);  // waits, then loads again
    EXPECT_TRUE(words().isDeckLoading());
    // Nothing was loaded before, so there is no older deck of this course to keep on show.
    EXPECT_FALSE(words().isDeckLoaded());  // a new course shows an empty deck meanwhile
    openGate(repairs);
    runTask(std::move(first));
    runTask(std::move(same));
    runTask(std::move(forced));
    // Three calls give two reads: the first two share one, and the forced call does its own after
    // it.
    EXPECT_EQ(countInLog("Loaded deck en-US_es-ES: 1 words"), 2);
    EXPECT_EQ(deckTexts(), std::vector<QString>{"Gato"});

    // Loaded and not forced: the new course object is taken, nothing is read or notified.
    const int before = notifications;
    // The copy has the same id and so the same load key, though its preferences differ.
    LearningCourse copy = spanish;
    copy.preferencesJson = "{\"x\":1}";
    runTask(words().loadDeckForCourse(copy));
    // The shorter prefix counts loads of any course, so a reload under another name would be
    // noticed too.
    EXPECT_EQ(countInLog("Loaded deck "), 2);
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(words().deckCourse().preferencesJson, "{\"x\":1}");
}

TEST_F(WordsServiceTest, ALargeDeckGetsEachTermsOwnInformation) {
    // Large enough for the information records to be read beside the terms; another
    // course's terms lie between, so the id range holds records of other terms too.
    constexpr int kTerms = 2100;
    storeInterleavedTermsWithInformation(kTerms);
    // The load is forced, so the deck is read from the database whatever the service already
    // holds.
    runTask(words().loadDeckForCourse(spanish, true));
    const auto& deck = words().currentDeck();
    ASSERT_EQ(deck.size(), static_cast<std::size_t>(kTerms));
    for (const auto& term : deck) {
        ASSERT_TRUE(term->information) << term->id;
        // Compares the record with the term's own number: term "5" must carry "es 5", neither "de
        // 5" nor a neighbour's record.
        EXPECT_EQ(term->information->text, "es " + term->text) << term->id;
        EXPECT_EQ(term->course->id, spanish.id);
    }
}

// Twice that many terms: their information records are read in blocks of ids, shared by the
// information worker and the terms' worker, and the other course's records lie inside every
// block. Each term still gets its own record, and none is left out at a block's edge.
TEST_F(WordsServiceTest, ALargeDeckReadInBlocksGetsEachTermsOwnInformation) {
    // With two courses this makes 8200 terms, half of which belong to the deck being read.
    constexpr int kTerms = 4100;
    storeInterleavedTermsWithInformation(kTerms);
    // Each course is loaded in turn, because the German terms come second in each stored pair and
    // so meet the edges of the blocks differently.
    for (auto* course : {&german, &spanish}) {
        runTask(words().loadDeckForCourse(*course, true));
        const QString prefix = course == &spanish ? "es " : "de ";
        const auto& deck = words().currentDeck();
        ASSERT_EQ(deck.size(), static_cast<std::size_t>(kTerms));
        // Collects the ids of the records. As many different ids as terms means that no two terms
        // share a record.
        std::set<std::int64_t> informations;
        for (const auto& term : deck) {
            ASSERT_TRUE(term->information) << term->id;
            EXPECT_EQ(term->information->text, prefix + term->text) << term->id;
            EXPECT_EQ(term->course->id, course->id);
            informations.insert(term->information->id);
        }
        EXPECT_EQ(informations.size(), static_cast<std::size_t>(kTerms));
    }
}

// A large deck is read by workers while this thread goes on: a term saved meanwhile is in
// the deck as saved, whether it was saved before the workers' read began or during it; a
// term of another course saved meanwhile changes nothing.
TEST_F(WordsServiceTest, ALargeDeckLoadSeesATermSavedWhileItRuns) {
    constexpr int kTerms = 2100;
    // The terms are written straight to the database in one transaction, so the loads below start
    // from a known store of 2100.
    db().writeTxn([&] {
        for (int i = 0; i < kTerms; ++i) {
            WordIsar w = WordIsar::create("u1", {.course = spanish,
                                                 .languagePair = spanish.languagePair(),
                                                 .text = QString::number(i),
                                                 .translation = QString::number(i)});
            w.languagePairString = LanguagePairX::stringValue(spanish.languagePair());
            TermInformation info;
            info.text = QString::number(i);
            info.translation = info.text + "-t";
            w.information = info;
            WordIsarLinks::putWithLinks(db(), w);
        }
    });
    // The pool is shared, so its thread count is remembered here and put back in each round.
    QThreadPool& pool = deckWorkPool();
    const int threads = pool.maxThreadCount();
    // The first round saves the new terms right after the load is asked for; the second lets the
    // load get as far as the workers before saving.
    for (const bool spinFirst : {false, true}) {
        // The second round holds the deck's worker busy, so that the load is still running
        // after the event loop turned, however long the machine keeps this thread waiting.
        QSemaphore gate;
        // Left empty in the first round, where waiting on it returns at once.
        QFuture<void> busy;
        if (spinFirst) {
            // With a single thread, taken by the job that waits on the gate, the load's own work
            // has to queue behind it.
            pool.setMaxThreadCount(1);
            busy = deckWork([&gate] { gate.acquire(); });
        }
        auto loading = words().loadDeckForCourse(spanish, true);
        // Either at once or after the event loop turned a few times while the workers read.
        if (spinFirst) {
            // Turning the event loop lets the load move on to the point where it depends on the
            // worker. The check that it is still loading proves that the save below falls inside
            // the load.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            EXPECT_TRUE(words().isDeckLoading());
        }
        const QString added = spinFirst ? "added later" : "added";
        // The same text goes into both courses, so the deck's new term has to be recognised by its
        // course and not by its text.
        storeTerm(spanish, added);
        storeTerm(german, added);
        // In the first round nothing waits on the gate, and the release only raises the count of a
        // semaphore that ends with the round.
        gate.release();
        runTask(std::move(loading));
        // The job holds a reference to the gate, so it must have ended before the gate goes out of
        // scope. The thread count is put back before the assertions, because a failed ASSERT
        // leaves the test at once.
        busy.waitForFinished();
        pool.setMaxThreadCount(threads);
        const auto& deck = words().currentDeck();
        // The first round expects 2101 terms. The second expects 2102, as the term added in the
        // first is still stored.
        ASSERT_EQ(deck.size(), static_cast<std::size_t>(kTerms + (spinFirst ? 2 : 1))) << spinFirst;
        const auto found = std::count_if(deck.begin(), deck.end(), [&](const WordRef& w) {
            return w->information && w->information->text == added && w->course && w->course->id == spanish.id;
        });
        // Exactly one: a term that is both read by a worker and merged in from the save must not
        // appear twice.
        EXPECT_EQ(found, 1) << spinFirst;
    }
}

// A large deck named by its pair alone (a course not stored) is read by a deck worker too:
// the load is still running while the worker is held, a term saved meanwhile is in the deck,
// and the deck holds what a read on this thread gives, in its order.
TEST_F(WordsServiceTest, ALargeDeckNamedByItsPairIsReadByAWorker) {
    constexpr int kTerms = 2100;
    db().writeTxn([&] {
        for (int i = 0; i < kTerms; ++i) {
            WordIsar w = WordIsar::create("u1", {.course = spanish,
                                                 .languagePair = spanish.languagePair(),
                                                 .text = QString::number(i),
                                                 .translation = QString::number(i)});
            w.languagePairString = LanguagePairX::stringValue(spanish.languagePair());
            TermInformation info;
            info.text = "es " + QString::number(i);
            info.translation = info.text + "-t";
            w.information = info;
            WordIsarLinks::putWithLinks(db(), w);
        }
    });
    // A term of another pair, which the selection by pair must leave out.
    storeTerm(german, "hund");
    // Without an id the course can only be matched by its language pair, which takes a different
    // query from the one for stored courses.
    LearningCourse byPair = spanish;
    byPair.id = kUnsavedRecordId;
    QThreadPool& pool = deckWorkPool();
    const int threads = pool.maxThreadCount();
    // As in the test above, one thread and a waiting job hold the load's work back until the gate
    // is released.
    pool.setMaxThreadCount(1);
    QSemaphore gate;
    QFuture<void> busy = deckWork([&gate] { gate.acquire(); });
    auto loading = words().loadDeckForCourse(byPair, true);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(words().isDeckLoading());
    // Saved while the load is held. It belongs to the stored course, whose pair is the one being
    // loaded, so it has to be in the deck.
    storeTerm(spanish, "added");
    gate.release();
    runTask(std::move(loading));
    busy.waitForFinished();
    pool.setMaxThreadCount(threads);
    WordsRepository repo;
    // The reference result uses the same selection, the pair and no course id, but is read without
    // the service.
    const auto stored = run(repo.getLanguageDeck("u1", spanish.languagePair(), std::nullopt));
    const auto& deck = words().currentDeck();
    // The 2100 terms and the one added while loading; the German term is not among them.
    ASSERT_EQ(deck.size(), static_cast<std::size_t>(kTerms + 1));
    ASSERT_EQ(deck.size(), stored.size());
    // Comparing position by position checks the order as well, which parts read by workers could
    // otherwise mix up.
    for (std::size_t i = 0; i < deck.size(); ++i) {
        ASSERT_EQ(deck[i]->id, stored[i].id) << i;
        ASSERT_TRUE(deck[i]->information) << deck[i]->id;
        EXPECT_EQ(deck[i]->information->text, stored[i].information->text) << deck[i]->id;
    }
    EXPECT_EQ(std::count_if(deck.begin(), deck.end(),
                            [](const WordRef& w) { return w->information->text == "added"; }),
              1);
}

// A large deck's terms are read, filled and checked by workers: the deck holds them in the
// stored order, each term's dictionary ids reach its information, and a term showing nothing
// is reported as in a small deck.
TEST_F(WordsServiceTest, ALargeDeckIsFilledAndCheckedAsTheStoredTermsAre) {
    constexpr int kTerms = 2100;
    db().writeTxn([&] {
        // The ids overlap on purpose. Term 4 has sense 104 and its information none, so 104 is
        // filled in; term 10 has sense 110, but its information already says 9010, which must
        // stay; term 7 has no ids and shows nothing on either side.
        for (int i = 0; i < kTerms; ++i) {
            const bool blank = i == 7;
            WordIsar w = WordIsar::create("u1", {.course = spanish,
                                                 .languagePair = spanish.languagePair(),
                                                 .remoteLexemeId = i % 3 == 0 ? std::optional<std::int64_t>(500 + i) : std::nullopt,
                                                 .remoteSenseId = i % 2 == 0 ? std::optional<std::int64_t>(100 + i) : std::nullopt,
                                                 .text = blank ? " " : QString::number(i),
                                                 .translation = blank ? " " : QString::number(i)});
            w.languagePairString = LanguagePairX::stringValue(spanish.languagePair());
            TermInformation info;
            info.text = blank ? " " : "es " + QString::number(i);
            info.translation = blank ? " " : info.text + "-t";
            if (i % 5 == 0) info.dictionarySenseId = 9000 + i;  // its own id stays
            w.information = info;
            WordIsarLinks::putWithLinks(db(), w);
        }
    });
    runTask(words().loadDeckForCourse(spanish, true));
    WordsRepository repo;
    // Serves as the expected result: the same terms as stored, in the repository's order.
    const auto stored = run(repo.getLanguageDeck("u1", std::nullopt, spanish.id));
    const auto& deck = words().currentDeck();
    ASSERT_EQ(deck.size(), stored.size());
    for (std::size_t i = 0; i < deck.size(); ++i) {
        const WordIsar& term = *deck[i];
        ASSERT_EQ(term.id, stored[i].id) << i;
        ASSERT_TRUE(term.information) << term.id;
        ASSERT_TRUE(term.course) << term.id;
        WordIsar expected = stored[i];
        // The expected ids are worked out here, one term at a time, with the function that fills
        // them from the term. The workers' result must be the same.
        hydrateTermInformationDictionaryIdsFromWord(expected);
        EXPECT_EQ(term.information->dictionarySenseId, expected.information->dictionarySenseId) << term.id;
        EXPECT_EQ(term.information->dictionaryResultId, expected.information->dictionaryResultId) << term.id;
    }
    // Makes sure that the loop above compared filled ids and not just empty ones. Term 2 is such a
    // case: it has sense 102 and no id of its own in its information.
    const auto hydratedSense = std::count_if(deck.begin(), deck.end(), [](const WordRef& w) {
        return w->remoteSenseId && w->information->dictionarySenseId == w->remoteSenseId;
    });
    EXPECT_GT(hydratedSense, 0);
    // One report covers the whole deck even though several workers check it: 2100 terms, of which
    // only term 7 is blank.
    ASSERT_EQ(events->reports.size(), 1u);
    EXPECT_EQ(events->reports[0].deckSize, kTerms);
    EXPECT_EQ(events->reports[0].blankBoth, 1);
    EXPECT_EQ(events->reports[0].missingInformation, 0);
}

TEST_F(WordsServiceTest, OnlyTheNewestOfTwoCoursesLoadsChangesTheDeck) {
    storeTerm(spanish, "gato");
    storeTerm(german, "hund");
    // Both loads are asked for while the database is held, so the first is already out of date
    // when its read can go on.
    auto repairs = gateDatabase();
    auto a = words().loadDeckForCourse(spanish);
    auto b = words().loadDeckForCourse(german);
    openGate(repairs);
    // A load that has been overtaken still completes normally for its caller; its result is
    // dropped, which the log line below shows.
    runTask(std::move(a));
    runTask(std::move(b));
    EXPECT_EQ(countInLog("Discarding stale deck load en-US_es-ES"), 1);
    EXPECT_EQ(deckTexts(), std::vector<QString>{"Hund"});
    EXPECT_TRUE(words().isDeckLoaded());
    // The discarded load must not leave the loading flag set after the newer one is done.
    EXPECT_FALSE(words().isDeckLoading());
}

TEST_F(WordsServiceTest, ASwitchEmptiesTheDeckAtOnceAndAReloadKeepsItOnShow) {
    storeTerm(spanish, "gato");
    storeTerm(german, "hund");
    runTask(words().loadDeckForCourse(spanish));
    // The gate is closed only after the Spanish deck has loaded, so the checks below see the
    // service between the request and the read.
    auto repairs = gateDatabase();

    auto reload = words().reloadDeck();
    EXPECT_TRUE(words().isDeckLoading());
    // A reload is for the course already on show, so the old terms stay visible and the deck
    // counts as loaded while it is read again.
    EXPECT_TRUE(words().isDeckLoaded());
    EXPECT_EQ(deckTexts(), std::vector<QString>{"Gato"});
    auto other = words().loadDeckForCourse(german);
    // Terms of the former course must not be shown under the new one, so the switch clears the
    // deck before anything is read.
    EXPECT_FALSE(words().isDeckLoaded());
    EXPECT_TRUE(words().currentDeck().empty());
    openGate(repairs);
    runTask(std::move(reload));
    runTask(std::move(other));
    // The reload of the Spanish deck was still under way when the course changed, and its terms
    // must not come back.
    EXPECT_EQ(deckTexts(), std::vector<QString>{"Hund"});
}

TEST_F(WordsServiceTest, DeckLoadKeysIgnoreTheCaseOfAnUnstoredCoursesKey) {
    // This course is not stored, so its key has to be built from the pair text, where letter case
    // makes no difference. The stored course below is named by its id instead.
    const auto upper = LearningCourse::fromLanguagePair(LanguagePair::fromString("en-US_es-ES"));
    LearningCourse lower = upper;
    lower.normalizedLanguagePair = upper.normalizedLanguagePair.toLower();
    EXPECT_EQ(WordsService::deckLoadKey("u1", upper), WordsService::deckLoadKey("u1", lower));
    EXPECT_EQ(WordsService::deckLoadKey("u1", spanish), "u1|" + QString::number(spanish.id));
}

TEST_F(WordsServiceTest, WithNobodySignedInTheDeckIsEmptiedAndMarkedLoaded) {
    storeTerm(spanish, "gato");
    runTask(words().loadDeckForCourse(spanish));
    signOut();
    // The course is the one already loaded and the load is not forced, yet the deck is emptied:
    // the missing user counts before the shortcut for a loaded deck.
    runTask(words().loadDeckForCourse(spanish));
    EXPECT_TRUE(words().currentDeck().empty());
    // Marked as loaded although empty, so that whoever waits for the deck does not wait on.
    EXPECT_TRUE(words().isDeckLoaded());
    EXPECT_TRUE(logText().contains("loadDeck skipped: user not found"));
}

// ---- the legacy information step ----

TEST_F(WordsServiceTest, OlderTermsGetInformationAndAHistoryOfHalfTheirScore) {
    // The history becomes one "1" for every two points, rounded down: 7 gives three, 5 gives two,
    // and 1 gives none.
    const struct {
        std::int64_t score;
        QString history;
    } cases[] = {{7, "111"}, {5, "11"}, {1, ""}, {0, ""}};
    for (const auto& c : cases) {
        // The term starts with the history "0", which the conversion must replace rather than
        // extend. The score is set with a second write.
        WordIsar w = storeTerm(spanish, "t" + QString::number(c.score), "tr", "0", false);
        w.score = c.score;
        db().writeTxn([&] { db().collection<WordIsar>().put(w); });
    }
    runTask(words().loadDeckForCourse(spanish));
    ASSERT_EQ(words().currentDeck().size(), std::size(cases));
    for (const auto& c : cases) {
        // The scores differ from one another, so each identifies its term whatever the deck's
        // order.
        const auto found = std::find_if(words().currentDeck().begin(), words().currentDeck().end(),
                                        [&](const WordRef& w) { return w->score == c.score; });
        ASSERT_NE(found, words().currentDeck().end());
        EXPECT_EQ((*found)->repetitions, c.history) << c.score;
        ASSERT_TRUE((*found)->information) << c.score;
        EXPECT_EQ((*found)->information->text, "T" + QString::number(c.score));
        EXPECT_EQ((*found)->information->translation, "Tr");
        // The languages come from the course's pair and are cut to the language part, "en-US"
        // giving "en".
        EXPECT_EQ((*found)->information->language, "en");
        EXPECT_EQ((*found)->information->translationLanguage, "es");
    }
    // A second load finds nothing left to convert.
    runTask(words().reloadDeck());
    WordsRepository repo;
    // Looks in the database and not in the deck, to show that the converted records were stored.
    EXPECT_TRUE(run(repo.getAllUserTermsWithoutInformation(spanish.languagePair(), "u1")).empty());
}

TEST_F(WordsServiceTest, ADeckWithATermShowingNothingIsReportedOncePerSignature) {
    storeTerm(spanish, "gato");
    storeTerm(spanish, " ", " ");
    // Blank on one side: a text of spaces, and an entity that shows as a space.
    storeTerm(spanish, "perro", "\t ");
    storeTerm(spanish, "&nbsp;", "sun");
    storeTerm(spanish, "casa &amp; co", "&#32;");
    runTask(words().loadDeckForCourse(spanish));
    // The reload finds the same terms and the same blanks, so the signature is unchanged and no
    // second report goes out.
    runTask(words().reloadDeck());
    ASSERT_EQ(events->reports.size(), 1u);
    // Only the term with a space on both sides counts here. The origin count adds the "&nbsp;"
    // term to it, making 2; the translation count adds the tab and the "&#32;" ones, making 3. The
    // "&amp;" term shows a text and is not blank.
    EXPECT_EQ(events->reports[0].blankBoth, 1);
    EXPECT_EQ(events->reports[0].blankOrigin, 2);
    EXPECT_EQ(events->reports[0].blankTranslation, 3);
    EXPECT_EQ(events->reports[0].deckSize, 5);
    // The log line follows the same rule as the report and appears once for the two loads.
    EXPECT_EQ(countInLog("Learning deck integrity issue: deckSize=5; blankBoth=1"), 1);
}

// ---- answers ----

TEST_F(WordsServiceTest, AnAnswerIsSavedForSyncAndMergedWithoutNotifying) {
    // Each round uses its own course, so its deck holds exactly the one term stored in that round.
    for (const bool schedulerOn : {true, false}) {
        SCOPED_TRACE(schedulerOn);
        // Replaces the service with one whose scheduler is switched on or off for every term. The
        // later calls of words() reach this new service.
        wordsServicePod.overrideWith(std::make_shared<WordsService>([schedulerOn](const WordIsar&) {
            MemoryScheduler s = MemoryScheduler::disabledScheduler();
            s.enabled = schedulerOn;
            return s;
        }));
        WordIsar stored = storeTerm(schedulerOn ? spanish : german, "gato", "cat", "10");
        stored.memoryStability = 4.0;
        stored.memoryDifficulty = 5.0;
        // A content time long before the clock's present, so that a change of it by the answer
        // would show.
        stored.syncContentChangedAt = Instant::fromMillis(1'000);
        db().writeTxn([&] { db().collection<WordIsar>().put(stored); });
        runTask(words().loadDeckForCourse(schedulerOn ? spanish : german));
        const WordRef term = words().currentDeck().front();
        int notifications = 0;
        // Connected after the load, so only what the answer itself causes is counted.
        QObject::connect(&words(), &WordsService::changed, [&] { ++notifications; });

        runTask(words().rememberTerm(term));

        EXPECT_EQ(notifications, 0);
        EXPECT_EQ(words().currentDeck().front(), term);  // the very object
        // A remembered answer appends "1" to the history, turning "10" into "101" in the deck's
        // object; the same value is checked in the database below.
        EXPECT_EQ(term->repetitions, "101");
        const auto saved = db().collection<WordIsar>().get(stored.id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->repetitions, "101");
        EXPECT_EQ(saved->lastRepetitionDate, clock->now());
        EXPECT_TRUE(saved->syncPending);
        EXPECT_FALSE(saved->syncRejected);
        EXPECT_EQ(saved->syncChangedAt, clock->now());
        // An answer changes progress and not content, so only the general change time moves.
        EXPECT_EQ(saved->syncContentChangedAt, Instant::fromMillis(1'000));
        // With the scheduler off the stored memory values are cleared by the answer; with it on
        // the term still has them.
        EXPECT_EQ(saved->memoryStability.has_value(), schedulerOn);
        EXPECT_EQ(saved->memoryDifficulty.has_value(), schedulerOn);
    }
}

TEST_F(WordsServiceTest, AFailedSaveThrowsTheUnknownKeyAndTheRestoreSavesTheSnapshot) {
    storeTerm(spanish, "gato", "cat", "10");
    runTask(words().loadDeckForCourse(spanish));
    const WordRef term = words().currentDeck().front();
    // Must be taken before the answer, since the answer changes the deck's object in place.
    const auto snapshot = WordProgressSnapshot::fromWord(*term);
    // Makes the database refuse updates of terms, so the save fails after the term has already
    // been changed in memory.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON WordIsar BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    try {
        runTask(words().dontRememberTerm(term));
        FAIL() << "the save should fail";
    } catch (const AppError& e) {
        // Callers get the general message key and not the database's own error.
        EXPECT_EQ(e.key(), "common.errors.unknown");
    }
    // A forgotten answer appends "0". The service does not undo this by itself after the failure,
    // so memory and database differ until the caller restores the snapshot.
    EXPECT_EQ(term->repetitions, "100");  // changed in memory until restored
    EXPECT_EQ(db().collection<WordIsar>().get(term->id)->repetitions, "10");
    // Has to come before the restore, which updates the same row and would be refused as well.
    sql("DROP TRIGGER refuse;");
    runTask(words().restoreLearningProgress(term, snapshot));
    EXPECT_EQ(term->repetitions, "10");
    // The restored progress is saved as a local change too, so it is marked for sync.
    EXPECT_TRUE(db().collection<WordIsar>().get(term->id)->syncPending);
}

TEST_F(WordsServiceTest, AMatchPairsCardSavesItsTermsInOneBatch) {
    storeTerm(spanish, "gato", "cat", "1");
    storeTerm(spanish, "perro", "dog", "1");
    runTask(words().loadDeckForCourse(spanish));
    // A copy of the list that shares the terms, so the objects answered below are those of the
    // deck.
    const auto deck = words().currentDeck();
    int changeEvents = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++changeEvents; });
    // An empty batch writes nothing and announces nothing.
    runTask(words().applyLearningProgressChanges({}));
    EXPECT_EQ(changeEvents, 0);
    runTask(words().applyLearningProgressChanges(
        {{deck[0], LearningProgressChangeType::matchPairsRemember}, {deck[1], LearningProgressChangeType::dontRemember}}));
    // Two answers, one event: both terms are saved together.
    EXPECT_EQ(changeEvents, 1);
    // A remembered match-pairs answer appends "3" where a plain one appends "1"; the forgotten
    // term gets the usual "0".
    EXPECT_EQ(db().collection<WordIsar>().get(deck[0]->id)->repetitions, "13");
    EXPECT_EQ(db().collection<WordIsar>().get(deck[1]->id)->repetitions, "10");
}

// ---- deletion ----

class WordsServiceDeletionTest : public WordsServiceTest {
protected:
    // Two terms with information and sync ids, a list holding the first, and a cached
    // pronunciation file of the first.
    struct Seeded {
        // The terms as they are after storing, with the ids that the deletion calls need.
        std::vector<WordIsar> terms;
        std::int64_t listId = 0;
        QString audio;
    };
    // Can be called more than once in a test; each call adds new terms, a new list and a new file
    // beside the earlier ones.
    Seeded seed() {
        Seeded s;
        for (const QString& text : {QStringLiteral("gato"), QStringLiteral("perro")}) {
            TermInformation info;
            info.text = text;
            info.translation = text + "-t";
            WordIsar w = WordIsar::create("u1", {.course = spanish, .languagePair = spanish.languagePair()});
            w.information = info;
            // The running number keeps the sync ids apart between calls: "sync-gato1" and
            // "sync-perro2", then "sync-gato3".
            w.syncId = "sync-" + text + QString::number(++seeded);
            db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), w); });
            s.terms.push_back(w);
        }
        WordList list = WordList::create("Mine", {.course = spanish, .languagePair = spanish.languagePair()});
        // Only the first term is in the list, so deleting it leaves the list empty.
        list.words = {s.terms[0]};
        db().writeTxn([&] { WordListLinks::putWithLinks(db(), list); });
        s.listId = list.id;
        // The file name starts with the term's id, which exists only once the term has been
        // stored.
        s.audio = fileSystemServicePod().termsAudioDirectory() + "/" + QString::number(s.terms[0].id) + "_voice.mp3";
        QFile f(s.audio);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return s;
    }
    std::size_t tombstones() { return db().collection<WordSyncTombstone>().findAll().size(); }
    std::size_t informationRecords() { return db().collection<TermInformation>().findAll().size(); }
    // Counts the terms seeded over the whole test and is not reset by seed().
    int seeded = 0;
};

TEST_F(WordsServiceDeletionTest, DeletingLeavesTombstonesUnlinksListsAndRemovesInformationAndFiles) {
    // A local deletion leaves a tombstone, so that sync still knows of it when the row is gone.
    // For a deletion that the server already has, none is needed.
    const struct {
        bool deletedOnServer;
        std::size_t newTombstones;
    } cases[] = {{false, 1u}, {true, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deletedOnServer);
        const Seeded s = seed();
        // The first round leaves its other term and its tombstone behind, so both counts are
        // compared with their values before the deletion.
        const std::size_t stonesBefore = tombstones();
        const std::size_t infosBefore = informationRecords();
        int changeEvents = 0;
        auto connection = QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++changeEvents; });
        runTask(words().deleteWords({s.terms[0].id}, c.deletedOnServer));
        // The handler refers to this round's counter, so it is removed before that counter goes
        // out of scope.
        QObject::disconnect(connection);
        // The term, its list and its information change in one commit and are announced once.
        EXPECT_EQ(changeEvents, 1);
        EXPECT_FALSE(db().collection<WordIsar>().get(s.terms[0].id));
        EXPECT_TRUE(db().collection<WordIsar>().get(s.terms[1].id));
        EXPECT_EQ(tombstones() - stonesBefore, c.newTombstones);
        const auto list = db().collection<WordList>().get(s.listId);
        ASSERT_TRUE(list);  // the list stays, empty and marked for sync
        // Checks the stored link itself, since the list's own row does not show whether the term
        // is still in it.
        EXPECT_TRUE(db().collection<WordList>().linkedIds(s.listId, "words").empty());
        EXPECT_TRUE(list->syncPending);
        // Only the deleted term's record goes; the second term keeps its own.
        EXPECT_EQ(informationRecords(), infosBefore - 1);
        EXPECT_FALSE(QFile::exists(s.audio));
    }
}

TEST_F(WordsServiceDeletionTest, AFailureMidWayLeavesRowsTombstonesListsAndFilesAsTheyWere) {
    const Seeded s = seed();
    // Lets the deletion start and then fails it at the information records, so what was changed
    // before that point must be rolled back.
    sql("CREATE TRIGGER refuse BEFORE DELETE ON TermInformation BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(runTask(words().deleteWords({s.terms[0].id, s.terms[1].id})), std::exception);
    EXPECT_TRUE(db().collection<WordIsar>().get(s.terms[0].id));
    EXPECT_TRUE(db().collection<WordIsar>().get(s.terms[1].id));
    // No tombstone may remain, or the next sync would delete terms on the server that are still
    // stored here.
    EXPECT_EQ(tombstones(), 0u);
    EXPECT_EQ(db().collection<WordList>().linkedIds(s.listId, "words").size(), 1u);
    EXPECT_FALSE(db().collection<WordList>().get(s.listId)->syncPending);
    // Removing a file cannot be rolled back with the transaction, so the file must still be there
    // when the transaction fails.
    EXPECT_TRUE(QFile::exists(s.audio));
    EXPECT_TRUE(logText().contains("Error deleting words: "));

    // The scopes that own a toast show it and complete.
    runTask(words().deleteTerm(std::make_shared<WordIsar>(s.terms[0])));
    // The trigger is still in place, so this deletion fails as well, but deleteTerm shows the
    // error as a toast instead of throwing.
    EXPECT_EQ(toasts->translatedErrors, QStringList{"common.errors.unknown"});
}

// ---- identity and lookups ----

TEST_F(WordsServiceTest, DictionaryIdsResolvePerIdAndIgnoreIdsBelowOne) {
    // Sense and lexeme are decided separately. An explicit id wins over the information's, as 7
    // does over 9; an explicit 0 counts as missing, so 12 is taken; the two results may come from
    // different sources, as 5 and 9 do; and ids below one on both sides give none.
    const struct {
        std::optional<std::int64_t> explicitSense, explicitLexeme, infoSense, infoLexeme;
        ResolvedDictionaryIds expected;
    } cases[] = {
        {0, std::nullopt, 12, std::nullopt, {.lexemeId = std::nullopt, .senseId = 12}},
        {std::nullopt, 7, std::nullopt, 9, {.lexemeId = 7, .senseId = std::nullopt}},
        {5, std::nullopt, std::nullopt, 9, {.lexemeId = 9, .senseId = 5}},
        {-1, 0, 0, -3, {}},
    };
    for (const auto& c : cases) {
        TermInformation info;
        info.dictionarySenseId = c.infoSense;
        info.dictionaryResultId = c.infoLexeme;
        EXPECT_EQ(resolveRemoteDictionaryIds(info, c.explicitSense, c.explicitLexeme), c.expected);
    }
    TermInformation kept;
    kept.dictionarySenseId = 5;
    TermInformation filled;
    filled.dictionarySenseId = 0;
    WordIsar term = WordIsar::create("u1");
    term.remoteSenseId = 8;
    // Filling only replaces an id that is missing: the 5 stays, while the 0 counts as unset and
    // becomes the term's 8.
    hydrateTermInformationDictionaryIdsFromWord(term, kept);
    hydrateTermInformationDictionaryIdsFromWord(term, filled);
    EXPECT_EQ(kept.dictionarySenseId, 5);
    EXPECT_EQ(filled.dictionarySenseId, 8);
}

TEST_F(WordsServiceTest, DeckLookupsMatchSensesAndDisplayTextsAndRefuseWrongArguments) {
    WordIsar withSense = storeTerm(spanish, "Gato", "Cat");
    // The sense id is added with a second write, before the deck is loaded, so that the deck's
    // object has it.
    withSense.remoteSenseId = 41;
    db().writeTxn([&] { db().collection<WordIsar>().put(withSense); });
    storeTerm(spanish, "Perro", "Dog");
    runTask(words().loadDeckForCourse(spanish));

    EXPECT_EQ(words().findExistingTermInCurrentDeck(41)->id, withSense.id);
    // An unknown sense falls back to the texts, trimmed and in any letter case.
    const auto byText = words().findExistingTermInCurrentDeck(99, QString("  pERRO "), QString("dog  "));
    ASSERT_TRUE(byText);
    EXPECT_EQ(byText->text, "Perro");
    // Both texts have to match in one and the same term. "perro" and "cat" are both in the deck,
    // but in different terms.
    EXPECT_FALSE(words().findExistingTermInCurrentDeck(std::nullopt, QString("perro"), QString("cat")));

    // The arguments are checked before any lookup: sense 41 is in the deck, yet an empty text
    // beside it is refused. A sense of 0 counts as not given. Texts of spaces are accepted,
    // because they are not empty, and match nothing.
    const struct {
        std::optional<std::int64_t> sense;
        std::optional<QString> text, translation;
        const char* error;  // none: accepted
        bool found;
    } cases[] = {
        {41, QString(""), QString("x"), "text and textTranslate cannot be empty strings.", false},
        {41, QString("gato"), std::nullopt,
         "When DictionaryTerm is not provided, both text and textTranslate must be provided together.", false},
        {0, std::nullopt, std::nullopt, "Provide remoteSenseId or a DictionaryTerm or both text and textTranslate.", false},
        {41, std::nullopt, std::nullopt, nullptr, true},
        {std::nullopt, QString("GATO"), QString("cat"), nullptr, true},
        {std::nullopt, QString("  "), QString(" "), nullptr, false},
    };
    for (const auto& c : cases) {
        if (c.error) {
            try {
                words().isTermAlreadyInDeck(c.sense, c.text, c.translation);
                // Records the failure without leaving the test, so the remaining cases still run.
                ADD_FAILURE() << "no error for " << c.error;
            } catch (const ArgumentError& e) {
                EXPECT_EQ(e.detail(), c.error);
            }
        } else {
            EXPECT_EQ(words().isTermAlreadyInDeck(c.sense, c.text, c.translation), c.found);
        }
    }
}

TEST_F(WordsServiceTest, SavingASenseTheUserHasReturnsTheDecksObjectAndStoresNothing) {
    // The deck is loaded while still empty, so the saved term has a loaded deck to join.
    runTask(words().loadDeckForCourse(spanish));
    TermInformation info;
    info.text = "gato";
    info.translation = "cat";
    info.dictionarySenseId = 77;
    const WordRef first = runTask(words().saveTermWithInformation(WordIsarSource::manual, info));
    // The term takes its sense id from the information; the second save is recognised by it.
    EXPECT_EQ(first->remoteSenseId, 77);
    // The new term joins the deck without a reload.
    ASSERT_EQ(words().currentDeck().size(), 1u);
    const WordRef again = runTask(words().saveTermWithInformation(WordIsarSource::manual, info));
    // The same object and not an equal copy, so a caller holding either one sees later answers.
    EXPECT_EQ(again, first);
    EXPECT_EQ(db().collection<WordIsar>().findAll().size(), 1u);

    // The user is looked up before the check for an existing sense, so even a sense that is
    // already stored is refused.
    signOut();
    try {
        runTask(words().saveTermWithInformation(WordIsarSource::manual, info));
        FAIL() << "saving without a user should fail";
    } catch (const AppError& e) {
        EXPECT_EQ(e.detail(), "User not found");
    }
}

// The term and its information are separate records, so the listener has to follow both and put
// them together for every delivery.
TEST_F(WordsServiceTest, ATermsListenerGetsItsInformationAgainAfterEveryChangeOfEither) {
    WordIsar stored = storeTerm(spanish, "gato", "cat");
    stored.remoteSenseId = 42;
    db().writeTxn([&] { db().collection<WordIsar>().put(stored); });
    QObject context;
    std::vector<std::optional<WordIsar>> seen;
    runTask(words().listenTerm(stored.id, &context, [&](std::optional<WordIsar> t) { seen.push_back(std::move(t)); }));
    // The current state arrives at once, before any change.
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0]) << stored.id;
    ASSERT_TRUE(seen[0]->information);
    EXPECT_EQ(WordIsarX::displayTranslation(*seen[0]), "Cat");
    // The stored information has no such id; it is filled in while the term is prepared for the
    // listener.
    EXPECT_EQ(seen[0]->information->dictionarySenseId, 42);  // filled from the term
    ASSERT_TRUE(seen[0]->course);

    // An edit that stores the information record alone reaches the listener too.
    TermInformation edited = *seen[0]->information;
    edited.translation = "kitten";
    // The term's own row is not touched here, so the second delivery is caused by the information
    // alone.
    db().writeTxn([&] { db().collection<TermInformation>().put(edited); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]->information->translation, "kitten");

    // Another record's change is not this term's; a deletion gives none.
    storeTerm(spanish, "perro");
    EXPECT_EQ(seen.size(), 2u);
    db().writeTxn([&] { db().collection<WordIsar>().remove(stored.id); });
    ASSERT_EQ(seen.size(), 3u);
    // After the deletion the listener is called once more with an empty value, which tells it that
    // the term is gone.
    EXPECT_FALSE(seen[2].has_value());
}

TEST_F(WordsServiceTest, TheDemonstrationTermIsOneUnsavedObjectDueInThreeSeconds) {
    runTask(words().loadDeckForCourse(spanish));
    const WordRef first = runTask(words().getOrCreateDemonstrationTerm());
    // Stands for an answer given on the demonstration: one more digit at the end of its history.
    first->repetitions = "0010101";
    clock->advanceSeconds(10);
    // The second call gives the same object but puts its history and its due date back to the
    // start.
    const WordRef second = runTask(words().getOrCreateDemonstrationTerm());
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->repetitions, "001010");
    // Counted from the moved clock, so the date was set anew: a date kept from the first call
    // would now lie seven seconds in the past.
    EXPECT_EQ(second->nextRepetitionDate.micros - clock->now().micros, 3 * Instant::kMicrosPerSecond);
    EXPECT_EQ(second->id, kUnsavedRecordId);
    ASSERT_TRUE(second->information);
    EXPECT_EQ(second->information->text, "Spaced Repetition");
    EXPECT_EQ(second->information->lexicalCategory, TermLexicalCategory::phrase);
    // The demonstration term is handed only to the caller and does not join the course's deck.
    EXPECT_TRUE(words().currentDeck().empty());
}

}  // namespace
}  // namespace tavirol::test
