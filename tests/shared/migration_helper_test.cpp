/*
 * Seeds small databases with records in older formats, runs the migration passes over them and
 * checks which records change, which stay and what count comes back. Each case stores its records
 * first, since ids and links depend on that, then calls a pass and rereads the records by id,
 * because the local copies still hold the values from before it. Many cases call the pass again to
 * show that a repeated start finds nothing more to do. The last two cover the chunked form of the
 * pair rewrite: running on workers beside the event loop, and resuming after being cut off midway.
 */
#include "repository_test_base.h"
#include "shared/models/app_settings.h"
#include "shared/services/migration_helper.h"

#include <QThread>
#include <QTimer>
#include <atomic>

namespace tavirol::test {
namespace {

using MigrationHelperTest = RepositoryTest;
using MigrationRepairsTest = RepositoryTest;
using LanguagePairRepairTest = RepositoryTest;

// Works on its own copy and returns it after the commit, so callers assign the result back before
// they use the record's id for lookups or links.
template <class T>
T put(isar::Isar& db, T record) {
    db.writeTxn([&] { db.collection<T>().put(record); });
    return record;
}

// Covers each record kind the pair pass counts, mixing texts it must rewrite with texts it must
// leave. A text is rewritten when it is exactly two bare codes: "en_es" becomes "en-US_es-ES",
// while "en_es_fr" and the half-converted "en-US_es" stay as they are.
TEST_F(MigrationHelperTest, LegacyPairTextsOfEveryRecordKindAreRewritten) {
    WordIsar legacyTerm = WordIsar::create("u1");
    legacyTerm.languagePairString = "en_es";
    WordIsar threeParts = WordIsar::create("u1");
    threeParts.languagePairString = "en_es_fr";
    WordIsar withDash = WordIsar::create("u1");
    withDash.languagePairString = "en-US_es";
    legacyTerm = put(db(), legacyTerm);
    threeParts = put(db(), threeParts);
    withDash = put(db(), withDash);
    WordList list = WordList::create("L");
    list.languagePair = "en_es";
    list = put(db(), list);
    FlashcardsSession session = FlashcardsSession::create("en_es");
    const auto course = storeCourse("en-US_es-ES", "u1");
    session = put(db(), session);
    // The link is set after the session is stored because it needs the session's id. It is there
    // to show later that rewriting the record does not drop its link.
    db().writeTxn([&] { db().collection<FlashcardsSession>().setLink(session.id, "course", course.id); });
    Recording rec;
    rec.languagePairString = "en_es";
    rec = put(db(), rec);
    AudioListPart listPart;
    listPart.languagePairString = "en_es";
    listPart = put(db(), listPart);
    AudioStoryPart storyPart;
    storyPart.languagePairString = "en_es";
    storyPart = put(db(), storyPart);
    Profile profile = Profile::empty("u1");
    // The current pair is already canonical, so the single legacy entry in the list below must be
    // enough to have the profile rewritten and counted.
    profile.currentLanguagePairString = "en-US_es-ES";
    profile.languagePairsStrings = std::vector<QString>{"de-DE_en-US", "en_es", "fr-FR_en-US"};
    put(db(), profile);
    // Three cases for bare codes: "sq" and "en" both gain a country, "ca" has none to gain, and
    // the last record is complete already. The first two are counted and the third is not, which
    // gives termInformations = 2.
    TermInformation info;
    info.language = "sq";
    info.translationLanguage = "en";
    TermInformation catalan;
    catalan.language = "ca";
    catalan.translationLanguage = "en-US";
    TermInformation done;
    done.language = "de-DE";
    done.translationLanguage = "en-US";
    info = put(db(), info);
    catalan = put(db(), catalan);
    put(db(), done);

    const MigrationResult r = MigrationHelper::migrateLanguagePairFormats(db());

    // Counts are per record, not per changed field: the first TermInformation has two codes
    // changed but adds one. Seven kinds with one record each plus two infos give the total of 9 in
    // the text below.
    EXPECT_EQ(r, (MigrationResult{.words = 1, .profiles = 1, .wordLists = 1, .flashcardsSessions = 1, .recordings = 1,
                                  .audioListParts = 1, .audioStoryParts = 1, .termInformations = 2}));
    EXPECT_EQ(r.toString(),
              "MigrationResult(words: 1, profiles: 1, wordLists: 1, flashcardsSessions: 1, recordings: 1, "
              "audioListParts: 1, audioStoryParts: 1, termInformations: 2, learningCourses: 0, total: 9)");
    const QString canonical = "en-US_es-ES";
    EXPECT_EQ(db().collection<WordIsar>().get(legacyTerm.id)->languagePairString, canonical);
    EXPECT_EQ(db().collection<WordIsar>().get(threeParts.id)->languagePairString, "en_es_fr");
    EXPECT_EQ(db().collection<WordIsar>().get(withDash.id)->languagePairString, "en-US_es");
    EXPECT_EQ(db().collection<WordList>().get(list.id)->languagePair, canonical);
    EXPECT_EQ(db().collection<FlashcardsSession>().get(session.id)->languagePairString, canonical);
    EXPECT_EQ(db().collection<FlashcardsSession>().linkedId(session.id, "course"), course.id);
    EXPECT_EQ(db().collection<Recording>().get(rec.id)->languagePairString, canonical);
    EXPECT_EQ(db().collection<AudioListPart>().get(listPart.id)->languagePairString, canonical);
    EXPECT_EQ(db().collection<AudioStoryPart>().get(storyPart.id)->languagePairString, canonical);
    const auto storedProfile = *db().collection<Profile>().get(Profile::kFixedId);
    // The rewritten entry keeps its place between its neighbours, so the order of the user's pairs
    // survives the pass.
    EXPECT_EQ(storedProfile.languagePairsStrings,
              (std::vector<QString>{"de-DE_en-US", canonical, "fr-FR_en-US"}));
    const auto storedInfo = *db().collection<TermInformation>().get(info.id);
    EXPECT_EQ(storedInfo.language, "sq-AL");
    EXPECT_EQ(storedInfo.translationLanguage, "en-US");
    EXPECT_EQ(db().collection<TermInformation>().get(catalan.id)->language, "ca");

    // A second run finds nothing legacy; the bare code without a country is counted again.
    const MigrationResult again = MigrationHelper::migrateLanguagePairFormats(db());
    EXPECT_EQ(again, MigrationResult{.termInformations = 1});
}

// The two language codes of a course are derived from its normalized pair: "pt-PT_de" splits into
// "pt-PT" and "de", which replaces the stale "pt". Courses whose codes already match are not
// counted.
TEST_F(MigrationHelperTest, CourseCodesFollowTheirKey) {
    auto pt = storeCourse("pt-PT_de", "u1", LearningCourseSyncStatus::pendingUpdate);
    pt.learningLanguageCode = "pt";
    put(db(), pt);
    auto noKey = storeCourse("en-US_es-ES", "u1");
    // A key that cannot be split into two codes gives nothing to derive from, so the course keeps
    // even the odd code "xx" and stays out of the count.
    noKey.normalizedLanguagePair = "broken";
    noKey.learningLanguageCode = "xx";
    put(db(), noKey);
    storeCourse("fr-FR_en-US", "u1");

    EXPECT_EQ(MigrationHelper::fixLearningCourseLanguageCodes(db()), 1);
    const auto fixed = *db().collection<LearningCourse>().get(pt.id);
    EXPECT_EQ(fixed.learningLanguageCode, "pt-PT");
    EXPECT_EQ(fixed.translationLanguageCode, "de");
    // The repair leaves the sync status and the update time untouched, so a pending update stays
    // pending and the course does not look newly edited.
    EXPECT_EQ(fixed.syncStatus, LearningCourseSyncStatus::pendingUpdate);
    EXPECT_EQ(fixed.updatedAt, pt.updatedAt);
    EXPECT_EQ(db().collection<LearningCourse>().get(noKey.id)->learningLanguageCode, "xx");
    EXPECT_EQ(MigrationHelper::fixLearningCourseLanguageCodes(db()), 0);
}

// A missing outcome is derived from wasRemembered: false gives dontRemember, true gives remember.
// An outcome that is already set wins, so "almost" is kept.
TEST_F(MigrationHelperTest, OutcomesAreFilledOnceFromTheRememberedFlag) {
    FlashcardsSession s = FlashcardsSession::create("en-US_es-ES");
    WordFlashcardsSessionStats missed;
    WordFlashcardsSessionStats remembered;
    remembered.wasRemembered = true;
    WordFlashcardsSessionStats kept;
    kept.outcome = LearningSessionWordOutcome::almost;
    s.wordStats = {missed, remembered, kept};
    s = put(db(), s);

    // The count is of word entries, not sessions: one session holds three entries and two of them
    // lacked an outcome.
    EXPECT_EQ(MigrationHelper::migrateFlashcardsSessionOutcome(db()), 2);
    const auto stats = db().collection<FlashcardsSession>().get(s.id)->wordStats;
    EXPECT_EQ(stats[0].outcome, LearningSessionWordOutcome::dontRemember);
    EXPECT_EQ(stats[1].outcome, LearningSessionWordOutcome::remember);
    EXPECT_EQ(stats[2].outcome, LearningSessionWordOutcome::almost);
    EXPECT_TRUE(AppSettings::load(db()).isFlashcardsSessionOutcomeMigratedV21);
    EXPECT_EQ(MigrationHelper::migrateFlashcardsSessionOutcome(db()), 0);
}

TEST_F(MigrationHelperTest, AnEmptyDatabaseGetsOnlyTheOutcomeFlag) {
    EXPECT_FALSE(db().collection<AppSettings>().get(AppSettings::kId).has_value());
    EXPECT_EQ(MigrationHelper::migrateFlashcardsSessionOutcome(db()), 0);
    const auto settings = *db().collection<AppSettings>().get(AppSettings::kId);
    // The flag is stored even when there was nothing to migrate. Comparing the whole record also
    // proves that creating the settings here leaves the other fields at their defaults.
    EXPECT_EQ(settings, (AppSettings{.isFlashcardsSessionOutcomeMigratedV21 = true}));
    EXPECT_EQ(MigrationHelper::fixLearningCourseLanguageCodes(db()), 0);
    EXPECT_FALSE(MigrationHelper::migrateLanguagePairFormats(db()).hasMigrations());
}

// Different spellings of one pair must meet in a single course rather than produce one each. The
// term stored first decides the legacy text the course remembers, so the order of the puts below
// matters.
TEST_F(MigrationHelperTest, TermsOfOnePairShareOneCourseBuiltFromTheFirstText) {
    WordIsar a = WordIsar::create("u1");
    a.languagePairString = "en_es";
    WordIsar b = WordIsar::create("u1");
    b.languagePairString = "en-US_es-ES";
    WordIsar blank = WordIsar::create("u1");
    blank.languagePairString.clear();  // falls back to the default pair, the same course
    WordIsar unknown = WordIsar::create("Unknown");
    unknown.languagePairString = "en_es";
    // Writes through the pointers, so the named variables themselves receive the stored copies
    // whose ids are used below.
    for (auto* w : {&a, &b, &blank, &unknown}) *w = put(db(), *w);

    // The "Unknown" user is refused although a term with that user id exists. This runs first, so
    // the single course found later also proves that the refused call created none.
    EXPECT_EQ(MigrationHelper::migrateWordsToLearningCoursesForUser(db(), "Unknown"), 0);
    EXPECT_EQ(MigrationHelper::migrateWordsToLearningCoursesForUser(db(), "u1"), 3);
    const auto courses = db().collection<LearningCourse>().findAll();
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0].originalLegacyLanguagePair, "en_es");
    EXPECT_EQ(courses[0].syncStatus, LearningCourseSyncStatus::pendingCreate);
    for (const auto* w : {&a, &b, &blank}) {
        EXPECT_EQ(db().collection<WordIsar>().linkedId(w->id, "course"), courses[0].id);
    }
    EXPECT_FALSE(db().collection<WordIsar>().linkedId(unknown.id, "course").has_value());
    // The three terms now have their course link, so a repeated call has nothing left to link.
    EXPECT_EQ(MigrationHelper::migrateWordsToLearningCoursesForUser(db(), "u1"), 0);
}

TEST_F(MigrationHelperTest, AWorkerFindsWhetherTheUserHasTermsWithoutACourse) {
    const auto course = storeCourse("en-US_es-ES", "u1");
    WordIsar linked = WordIsar::create("u1", {.course = course, .text = "cat"});
    // Stores the term together with its course link; a plain put followed by no link would make
    // this term count as one without a course.
    db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), linked); });
    const auto has = [&](const QString& user) { return run(MigrationHelper::hasWordsWithoutCourseOfUser(db(), user)); };
    EXPECT_FALSE(has("u1"));

    WordIsar other = WordIsar::create("u2");
    other.languagePairString = "en_es";
    put(db(), other);
    WordIsar unknown = WordIsar::create("Unknown");
    unknown.languagePairString = "en_es";
    put(db(), unknown);
    // Terms of other users do not affect the answer: u2 has an unlinked term by now, yet u1 still
    // has none.
    EXPECT_FALSE(has("u1"));
    EXPECT_TRUE(has("u2"));
    EXPECT_FALSE(has("Unknown"));  // not a user whose terms are linked

    WordIsar mine = WordIsar::create("u1");
    mine.languagePairString = "en_es";
    put(db(), mine);
    EXPECT_TRUE(has("u1"));
    // The check and the migration must agree on what counts as unlinked: the one term that made
    // the check true is the one linked here, after which it turns false.
    EXPECT_EQ(MigrationHelper::migrateWordsToLearningCoursesForUser(db(), "u1"), 1);
    EXPECT_FALSE(has("u1"));
}

TEST_F(MigrationHelperTest, LinkPassesRunOnceAndKeepTombstonedLinks) {
    WordList mine = WordList::create("Mine");
    mine.userId = "u1";
    mine.languagePair = "en_es";
    // Both copies are taken before any list is stored, so each becomes a record of its own.
    WordList unknown = mine;
    unknown.userId = "Unknown";
    WordList onDeleted = mine;
    mine = put(db(), mine);
    unknown = put(db(), unknown);
    onDeleted = put(db(), onDeleted);
    auto deleted = storeCourse("de_en-US", "u1");
    // Marks the course as deleted while its record stays in the database, so a list can still
    // point to it.
    deleted.deletedAt = clock->now();
    put(db(), deleted);
    db().writeTxn([&] { db().collection<WordList>().setLink(onDeleted.id, "course", deleted.id); });

    // One of three lists is linked: the "Unknown" user's list is skipped, and the list on the
    // deleted course already has a link, which must not be swapped for a new course.
    EXPECT_EQ(MigrationHelper::linkWordListsToLearningCoursesIfNeeded(db()), 1);
    EXPECT_TRUE(db().collection<WordList>().linkedId(mine.id, "course").has_value());
    EXPECT_FALSE(db().collection<WordList>().linkedId(unknown.id, "course").has_value());
    EXPECT_EQ(db().collection<WordList>().linkedId(onDeleted.id, "course"), deleted.id);
    EXPECT_EQ(MigrationHelper::linkWordListsToLearningCoursesIfNeeded(db()), 0);
    const auto settings = AppSettings::load(db());
    EXPECT_TRUE(settings.isWordListsLinkedToLearningCoursesV22);
    // Each link pass has its own flag, so finishing the word lists must not mark the sessions as
    // done.
    EXPECT_FALSE(settings.isFlashcardsSessionsLinkedToLearningCoursesV22);
}

// The part has no pair text set here and takes its course from the recording it is linked to. The
// result of 2 counts the recording and its part.
TEST_F(MigrationHelperTest, RecordingsAndTheirPartsFollowTheRecordingsCourse) {
    Recording rec;
    rec.userId = "u1";
    rec.languagePairString = "en_es";
    rec = put(db(), rec);
    AudioListPart part;
    part = put(db(), part);
    db().writeTxn([&] { db().collection<Recording>().updateLinks(rec.id, "audioListParts", {part.id}); });

    EXPECT_EQ(MigrationHelper::linkAudioRecordingsToLearningCoursesIfNeeded(db()), 2);
    const auto courseId = db().collection<Recording>().linkedId(rec.id, "course");
    ASSERT_TRUE(courseId.has_value());
    EXPECT_EQ(db().collection<AudioListPart>().linkedId(part.id, "course"), courseId);
}

// Terms with the legacy text "en_es", many enough for several chunks.
void putLegacyTerms(isar::Isar& db, int count) {
    std::vector<WordIsar> terms;
    for (int i = 0; i < count; ++i) {
        terms.push_back(WordIsar::create("u1"));
        terms.back().languagePairString = "en_es";
    }
    db.writeTxn([&] { db.collection<WordIsar>().putAll(terms); });
}

// Checks that the chunked pass commits away from the main thread and leaves the event loop free
// meanwhile. The terms are stored before the signal is connected, so that commit on the main
// thread is not noted.
TEST_F(MigrationRepairsTest, ThePairPassWritesOnWorkersWhileTheEventLoopTurns) {
    putLegacyTerms(db(), 3000);
    // Each commit notes its thread; the timer notes the loop's turns.
    std::atomic<bool> committedOnMain = false;
    std::atomic<bool> committedElsewhere = false;
    // The direct connection runs the lambda in the thread that emits the signal. A queued one
    // would run it in the database object's thread and hide which thread committed. The flags are
    // atomic because workers may set them while the main thread is waiting.
    QObject::connect(
        &db(), &isar::Isar::collectionChanged, &db(),
        [&](const QString&) {
            (QThread::currentThread() == QCoreApplication::instance()->thread() ? committedOnMain : committedElsewhere) =
                true;
        },
        Qt::DirectConnection);
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // A zero interval fires whenever the loop has handled its pending events, so the counter stays
    // at 0 if the pass blocks the main thread throughout.
    ticker.start(0);

    MigrationRepairs repairs;
    QCoro::Task<IsarRepairs::LanguagePairOutcome> pass = repairs.migrateLanguagePairFormats(db());
    ASSERT_TRUE(waitUntil([&] { return pass.isReady(); }, 20000));

    EXPECT_GT(turns, 0);
    EXPECT_TRUE(committedElsewhere);
    EXPECT_FALSE(committedOnMain);
    // The finished task is moved because QCoro tasks cannot be copied; run then hands out its
    // result.
    EXPECT_EQ(run(std::move(pass)).text, MigrationResult{.words = 3000}.toString());
    // The partial index lists the terms whose pair is still legacy, so an empty one means that no
    // chunk was missed.
    EXPECT_TRUE(db().collection<WordIsar>().idsInPartialIndex("legacyPair").empty());
}

// Legacy records of three kinds, the same in every database they are put into.
void putLegacyRecords(isar::Isar& db) {
    putLegacyTerms(db, 9);
    std::vector<WordList> lists(3, WordList::create("L"));
    for (auto& list : lists) list.languagePair = "de_fr";
    std::vector<TermInformation> infos(5);
    for (auto& info : infos) {
        info.language = "sq";
        info.translationLanguage = "en";
    }
    infos.back().language = "ca";  // no flag country: counted, kept
    db.writeTxn([&] {
        db.collection<WordList>().putAll(lists);
        db.collection<TermInformation>().putAll(infos);
    });
}

// Compares an interrupted and resumed pass with an uninterrupted one over equal records. Progress
// lives in the data, not in the repair object: a new object picks up whatever is still legacy.
TEST_F(LanguagePairRepairTest, APassCutOffAfterSomeChunksResumesToTheSameRecords) {
    putLegacyRecords(db());
    QDir().mkpath(path("whole"));
    const auto whole = isar::Isar::open({.directory = path("whole"), .schemas = isarCollections()});
    putLegacyRecords(*whole);

    {  // The process ends after two chunks of four terms.
        // With nine terms and chunks of four, two chunks rewrite eight and leave one in the index.
        // Lists and infos are still untouched, since terms come first.
        LanguagePairRepair cut(4);
        ASSERT_TRUE(cut.runChunk(db()));
        ASSERT_TRUE(cut.runChunk(db()));
        EXPECT_EQ(cut.result(), MigrationResult{.words = 8});
    }
    EXPECT_EQ(db().collection<WordIsar>().idsInPartialIndex("legacyPair").size(), 1u);

    MigrationRepairs nextStart(4);
    // The resumed run counts just its own work: the one remaining term, not all nine, plus the
    // lists and infos the first run did not reach.
    EXPECT_EQ(run(nextStart.migrateLanguagePairFormats(db())).text,
              (MigrationResult{.words = 1, .wordLists = 3, .termInformations = 5}.toString()));
    EXPECT_EQ(MigrationHelper::migrateLanguagePairFormats(*whole),
              (MigrationResult{.words = 9, .wordLists = 3, .termInformations = 5}));
    // Whole records are compared, not just their pair texts, so a resumed pass that altered
    // anything else would show up here.
    EXPECT_EQ(db().collection<WordIsar>().findAll(), whole->collection<WordIsar>().findAll());
    EXPECT_EQ(db().collection<WordList>().findAll(), whole->collection<WordList>().findAll());
    EXPECT_EQ(db().collection<TermInformation>().findAll(), whole->collection<TermInformation>().findAll());
    EXPECT_EQ(whole->collection<WordList>().findAll().front().languagePair, "de-DE_fr-FR");
    EXPECT_EQ(whole->collection<TermInformation>().findAll().back().language, "ca");
}

}  // namespace
}  // namespace tavirol::test
