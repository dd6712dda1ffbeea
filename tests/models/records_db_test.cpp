// Every record through a real database file: all fields equal after a round trip, missing
// values read their defaults, and the course key index replaces on conflict.
#include "main/isar_collections.h"
#include "services/isar/isar.h"
#include "shared/models/learning_course.h"
#include "shared/models/profile.h"
#include "shared/models/user_preference.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"
#include "support/utf8_text.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;

// Gives each test a database file in its own temporary directory. The base SetUp has to run first,
// because open() needs tempPath(). Calling open() again inside a test reopens the same file, which
// is how the tests tell stored data from data merely held in memory.
class RecordsDbTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        open();
    }
    void open() {
        // The fixture lets go of the old handle before asking for the same name again, so that the
        // new one has to read from the file.
        db_.reset();
        db_ = isar::Isar::open({.directory = tempPath(), .name = QStringLiteral("isar_db"), .schemas = isarCollections()});
    }
    // Raw SQL goes past the record types, so a test can store nulls and unknown values that a
    // normal put of a record would not produce. ASSERT_EQ in a helper leaves the helper only: the
    // failure is recorded, but the calling test runs on.
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_->raw(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    std::shared_ptr<isar::Isar> db_;
};

// Gives the fields distinct values, so that two columns swapped in writing or reading would break
// the comparison. fromCodes turns the codes "de" and "en" into the key "de_en-US". The course is
// also soft-deleted, which must survive storage like any other field.
LearningCourse fullCourse() {
    LearningCourse c = LearningCourse::fromCodes(s("de"), s("en"), s("uid-1"));
    // The last digits are 123 milliseconds and 456 microseconds, so a store that kept just
    // milliseconds would lose the 456 and fail.
    c.deletedAt = Instant::fromMicros(1'700'000'000'123'456);
    c.learningVoiceLanguageCode = s("de-DE");
    c.learningVoiceName = s("Anna");
    c.learningVoiceSsmlGender = s("FEMALE");
    c.originalLegacyLanguagePair = s("de_en");
    c.preferencesJson = s(R"({"a":1})");
    c.remoteId = s("r-1");
    c.syncStatus = LearningCourseSyncStatus::pendingDelete;
    c.translationVoiceLanguageCode = s("en-US");
    c.translationVoiceName = s("Joe");
    c.translationVoiceSsmlGender = s("MALE");
    c.updatedAt = Instant::fromMicros(1'700'000'000'000'001);
    return c;
}

TEST_F(RecordsDbTest, EveryRecordRoundTripsWithAllFieldsEqual) {
    WordIsar w = WordIsar::create(s("uid-1"), {.englishText = s("hello"), .exampleOfUse = s("Hallo Welt"),
                                               .languagePair = LanguagePair::fromString(s("de_en")),
                                               .remoteLexemeId = 11, .remoteSenseId = 12, .repetitions = s("1209"),
                                               .source = WordIsarSource::imported, .text = s("Hallo"),
                                               .translation = s("hello")});
    w.createdAt = Instant::fromMicros(1'600'000'000'000'007);  // microseconds survive
    w.memoryDifficulty = 4.25;
    w.memoryStability = 12.5;
    w.needsDictionaryDetails = true;
    w.remoteId = 99;
    w.score = 6;
    w.syncChangedAt = Instant::fromMicros(5);
    w.syncContentChangedAt = Instant::fromMicros(6);
    w.syncId = s("sync-1");
    w.syncPending = true;
    w.syncRejected = true;
    // A negative hash checks that the sign survives the column.
    w.syncedContentHash = -42;
    w.syncedRepetitions = s("12");
    w.course = fullCourse();
    TermInformation info;
    info.text = s("Hallo");
    info.translation = s("hi");
    info.example = s("Hallo!");
    info.englishEquivalent = s("hello");
    info.language = s("de");
    info.translationLanguage = s("en-US");
    info.createdAt = Instant::fromMicros(77);
    w.information = info;

    UserPreference pref(s("uid-1"));
    pref.appOpenCount = 3;
    pref.currentLanguagePairString = s("en_es");
    pref.currentLearningCourseKey = s("de_en-US");
    pref.enableSoundEffects = false;
    pref.enableSounds = false;
    pref.enableVibration = false;
    pref.lastTimeAskedForReminders = Instant::fromMicros(123);
    // The front list comes from withCardDetail and the back list is set outright by copyWith, so
    // the two lists differ and a mix-up between them would show.
    pref.flashcardLearningPreferences = FlashcardLearningPreferences{}
                                            .withCardDetail(LessonCardDetail::memoryBar, CardSide::front, true)
                                            .copyWithToggleSpacedRepetition()
                                            .copyWith({.sessionWordsLimit = 40, .toggledBackDetails = std::vector{
                                                                                     LessonCardDetail::soundsLike}});
    pref.wordListPreferences = {.compactView = true, .preferredSort = WordIsarSortBy::lastPractisedAsc,
                                .showTranslations = false, .toggledCardDetails = {WordCardDetail::definition}};

    Profile profile = Profile::empty(s("uid-1"));
    profile.currentLanguagePairString = s("en_es");
    profile.languagePairsStrings = std::vector<QString>{s("en_es"), s("de_en")};
    profile.lastReviewRequestDate = Instant::fromMicros(999);
    profile.notificationTime = 9;
    profile.onboardingData = OnboardingData{.ageRange = AgeRange::from25to34,
                                            .goalStrings = std::vector<QString>{s("aceMyTest")},
                                            .interestStrings = std::vector<QString>{s("music"), s("arts")},
                                            .learningLanguage = s("de"),
                                            .learningTime = LearningTime::fiveMinsDaily,
                                            .proficiency = OnboardingProficiency::b2Plus,
                                            .translationLanguage = s("en-US")};
    profile.onboardingStep = OnboardingStep::learningSession;
    profile.recentCollectionsIds = std::vector<QString>{s("c1"), s("c2")};
    profile.swipeSessionsCount = 8;

    // WordList::create is not passed a user id, unlike WordIsar::create above, so it runs while
    // uid-1 is signed in.
    test::signIn(s("uid-1"));
    WordList list = WordList::create(s("Trip"), {.languagePair = LanguagePair::fromString(s("de_en")),
                                                 .source = WordListSource::collection, .sourceId = s("col-1")});
    test::signOut();
    list.awaitingMembers = std::vector<QString>{s("a1")};
    list.remoteId = 5;
    list.syncId = s("list-sync");
    // An empty list is set on purpose: it has to come back as an empty list, next to
    // awaitingMembers, which has one entry.
    list.syncedMembers = std::vector<QString>{};
    // Marking changes the list's sync state, so it happens before the save; done later, the stored
    // list and the one in memory would differ.
    list.markForSync();

    // The order matters. Saving the term first gives it and its course their ids; the list then
    // takes copies that already carry those ids. Copied earlier, they would be unsaved records,
    // and the list could not be matched with the stored term and course afterwards.
    db_->writeTxn([&] {
        WordIsarLinks::putWithLinks(*db_, w);
        list.course = w.course;
        list.words = {w};
        WordListLinks::putWithLinks(*db_, list);
        db_->collection<UserPreference>().put(pref);
        db_->collection<Profile>().put(profile);
    });
    open();  // read back from the file through a new handle

    auto readTerm = db_->collection<WordIsar>().get(w.id);
    ASSERT_TRUE(readTerm);
    // Linked records are brought in by load, so it has to run before the comparison with w, whose
    // course is set.
    WordIsarLinks::load(*db_, *readTerm);
    EXPECT_EQ(*readTerm, w);
    EXPECT_EQ(readTerm->toString(), w.toString());

    auto readList = db_->collection<WordList>().get(list.id);
    ASSERT_TRUE(readList);
    WordListLinks::load(*db_, *readList);
    // The reference matters: load fills the member inside readList, while a copy would be filled
    // and thrown away, leaving the list unequal.
    for (auto& member : readList->words) WordIsarLinks::load(*db_, member);  // members' links load on demand
    EXPECT_EQ(*readList, list);
    EXPECT_TRUE(WordListX::hasTerm(*readList, w));
    EXPECT_EQ(WordListX::wordsCount(*readList), 1);

    // The preference is found through its user, not through its id.
    auto readPref = db_->collection<UserPreference>().filter(UserPreferenceQuery::userIdEqualTo(s("uid-1"))).findFirst();
    ASSERT_TRUE(readPref);
    EXPECT_EQ(*readPref, pref);

    // A profile is stored under the fixed id 0, so no query is needed to find it.
    auto readProfile = db_->collection<Profile>().get(0);
    ASSERT_TRUE(readProfile);
    EXPECT_EQ(*readProfile, profile);

    // Reading the course from its own collection shows that saving the term with its links stored
    // the course as a record of its own, and not just as part of the term.
    auto readCourse = db_->collection<LearningCourse>().get(w.course->id);
    ASSERT_TRUE(readCourse);
    EXPECT_EQ(*readCourse, *w.course);
}

TEST_F(RecordsDbTest, MissingAndUnknownStoredValuesReadTheirDefaults) {
    WordIsar w = WordIsar::create(s("u"));
    // The hash 5, the status error and the step pickTerms are stored first, so that the checks
    // below cannot pass merely because a field was never written.
    w.syncedContentHash = 5;
    LearningCourse c = LearningCourse::fromCodes(s("de"), s("en"), s("u"));
    c.syncStatus = LearningCourseSyncStatus::error;
    UserPreference p(s("u"));
    Profile prof = Profile::empty(s("u"));
    prof.onboardingStep = OnboardingStep::pickTerms;
    WordList l = WordList::create(s("L"));
    db_->writeTxn([&] {
        db_->collection<WordIsar>().put(w);
        db_->collection<LearningCourse>().put(c);
        db_->collection<UserPreference>().put(p);
        db_->collection<Profile>().put(prof);
        db_->collection<WordList>().put(l);
    });
    // The updates have no WHERE clause, which is fine as each table holds a single row here.
    // Column names can differ from the fields: "createDate" is read into createdAt and "origin"
    // into text.
    exec(R"(UPDATE "WordIsar" SET "source" = 11, "syncedContentHash" = NULL, "createDate" = NULL, "origin" = NULL,
            "syncPending" = NULL)");
    // The course status is stored by name, while the term's source above is a number, so an
    // unknown value is a strange word here and an unlisted number there.
    exec(R"(UPDATE "LearningCourse" SET "syncStatus" = 'bogus', "updatedAt" = NULL, "sessionWordsLimitV2" = NULL,
            "isUnlimitedSessionV2" = NULL, "preferencesJson" = NULL)");
    // The embedded groups are stored as JSON text. One is removed as a whole, the other keeps its
    // text but holds a sort number past the last order, so both ways of falling back are covered.
    exec(R"(UPDATE "UserPreference" SET "enableSounds" = NULL, "enableSoundEffects" = NULL,
            "flashcardLearningPreferences" = NULL, "wordListPreferences" = '{"preferredSort": 16}')");
    exec(R"(UPDATE "Profile" SET "onboardingStep" = 'flyAway', "swipeSessionsCount" = NULL, "uid" = NULL,
            "recentCollectionsIds" = NULL)");
    exec(R"(UPDATE "WordList" SET "source" = 7, "createDate" = NULL)");

    const WordIsar rw = *db_->collection<WordIsar>().get(w.id);
    EXPECT_EQ(rw.source, WordIsarSource::unknown);
    EXPECT_FALSE(rw.syncedContentHash);
    EXPECT_EQ(rw.createdAt, Instant::fromMicros(0));
    EXPECT_EQ(rw.text, s(""));
    EXPECT_FALSE(rw.syncPending);

    const LearningCourse rc = *db_->collection<LearningCourse>().get(c.id);
    EXPECT_EQ(rc.syncStatus, LearningCourseSyncStatus::synced);
    EXPECT_EQ(rc.updatedAt, Instant::fromMicros(0));
    // A missing limit reads as kUnsavedRecordId, the constant otherwise used for a record without
    // an id.
    EXPECT_EQ(rc.sessionWordsLimitV2, kUnsavedRecordId);
    EXPECT_FALSE(rc.isUnlimitedSessionV2);
    // Null becomes an empty JSON object, so code that parses the field still gets valid JSON;
    // empty text would not parse.
    EXPECT_EQ(rc.preferencesJson, s("{}"));

    const UserPreference rp = *db_->collection<UserPreference>().get(p.id);
    EXPECT_TRUE(rp.enableSounds);
    // The field is optional, so this checks that it holds no value, not that effects are off. The
    // next line shows the result: the effects follow enableSounds, which itself reads true when
    // missing.
    EXPECT_FALSE(rp.enableSoundEffects);
    EXPECT_TRUE(rp.effectiveSoundEffects());
    EXPECT_EQ(rp.flashcardLearningPreferences, FlashcardLearningPreferences{});
    EXPECT_EQ(rp.wordListPreferences.preferredSort, WordIsarSortBy::createDateDesc);

    const Profile rprof = *db_->collection<Profile>().get(0);
    // An unknown step reads as no step at all, unlike the course status, which falls back to a
    // real value.
    EXPECT_FALSE(rprof.onboardingStep);
    EXPECT_EQ(rprof.swipeSessionsCount, 0);
    EXPECT_EQ(rprof.uid, s(""));
    EXPECT_FALSE(rprof.recentCollectionsIds);

    const WordList rl = *db_->collection<WordList>().get(l.id);
    EXPECT_EQ(rl.source, WordListSource::unknown);
    EXPECT_EQ(rl.createDate, Instant::fromMicros(0));
}

TEST_F(RecordsDbTest, CourseKeyIsUniquePerUserIgnoringCaseAndReplaces) {
    auto courses = db_->collection<LearningCourse>();
    // All three courses have the key "de_en-US". The first two belong to u1 and differ in that one
    // is soft-deleted; the third belongs to u2. They can all be stored together, as just a live
    // course of the same user conflicts.
    LearningCourse tomb = LearningCourse::create(s("de"), s("de_en-US"), s("en-US"), s("u1"));
    tomb.deletedAt = Instant::fromMicros(10);
    tomb.syncStatus = LearningCourseSyncStatus::synced;
    LearningCourse live = LearningCourse::create(s("de"), s("de_en-US"), s("en-US"), s("u1"));
    LearningCourse other = LearningCourse::create(s("de"), s("de_en-US"), s("en-US"), s("u2"));
    db_->writeTxn([&] {
        courses.put(tomb);
        courses.put(live);  // a soft-deleted course of the key does not conflict
        courses.put(other);
    });
    // The key differs from the stored one in letter case only. It still counts as the same key, so
    // the put replaces the live course of u1 instead of failing or adding a second.
    LearningCourse fresh = LearningCourse::create(s("DE"), s("DE_EN-US"), s("EN-US"), s("u1"));
    fresh.syncStatus = LearningCourseSyncStatus::pendingCreate;
    db_->writeTxn([&] { courses.put(fresh); });

    const auto mine = courses.filter(LearningCourseQuery::userIdEqualTo(s("u1")) && LearningCourseQuery::deletedAtIsNull())
                          .findAll();
    ASSERT_EQ(mine.size(), 1u);
    // The replacing course keeps its key as it was spelled; case is ignored in comparing, not
    // changed in storing.
    EXPECT_EQ(mine.front().normalizedLanguagePair, s("DE_EN-US"));
    EXPECT_FALSE(mine.front().deletedAt);
    EXPECT_FALSE(courses.get(live.id));  // the live course of the key is replaced
    // A soft-deleted course is never replaced: it stays, with its links, for its deletion
    // to reach the backend.
    EXPECT_TRUE(courses.get(tomb.id));
    // Three were stored, one was added and one replaced: what remains is the soft-deleted course,
    // the new one and that of u2.
    EXPECT_EQ(courses.count(), 3);  // the other user's course stays
    // The argument false makes the match ignore case, so the lower-case key finds both "de_en-US"
    // of u2 and "DE_EN-US" of u1. The soft-deleted one is left out by the second condition.
    EXPECT_EQ(courses.filter(LearningCourseQuery::normalizedLanguagePairEqualTo(s("de_en-us"), false) &&
                             LearningCourseQuery::deletedAtIsNull())
                  .count(),
              2);
}

// Signed out is one owner too: a course without a user conflicts with another such course of
// the same key, and with no course of a signed-in user.
TEST_F(RecordsDbTest, CourseKeyWithoutAUserIsUniqueAndReplaces) {
    using User = std::optional<QString>;
    // One row describes two saves, the stored course and then the saved one. replaces tells
    // whether the second removes the first.
    struct Row {
        const char* what;
        User storedUser;
        const char* storedKey;
        User savedUser;
        const char* savedKey;
        bool replaces;
    };
    const User none;
    // In an SQLite unique index nulls count as different from each other, so a plain index on user
    // and key would let two courses with a null user stand side by side. The first two rows guard
    // against that. The last row keeps a user with empty text apart from no user.
    for (const auto& r : std::vector<Row>{{"both signed out, same key", none, "de_en-US", none, "de_en-US", true},
                                          {"both signed out, key in other case", none, "de_en-US", none, "DE_EN-us", true},
                                          {"both signed out, other key", none, "de_en-US", none, "fr_en-US", false},
                                          {"signed out, then a user", none, "de_en-US", s("u1"), "de_en-US", false},
                                          {"a user, then signed out", s("u1"), "de_en-US", none, "de_en-US", false},
                                          {"empty user is not signed out", s(""), "de_en-US", none, "de_en-US", false}}) {
        SCOPED_TRACE(r.what);
        auto courses = db_->collection<LearningCourse>();
        // Each row starts from an empty collection; a course left by the row before could conflict
        // with this one or spoil the comparison.
        db_->writeTxn([&] { courses.clear(); });
        LearningCourse stored = LearningCourse::create(s("de"), s(r.storedKey), s("en-US"), r.storedUser);
        stored.remoteId = s("old");
        db_->writeTxn([&] { courses.put(stored); });
        LearningCourse saved = LearningCourse::create(s("de"), s(r.savedKey), s("en-US"), r.savedUser);
        saved.remoteId = s("new");
        db_->writeTxn([&] { courses.put(saved); });

        // (A freed id may be given again, so the records are told apart by their remote ids.)
        std::vector<QString> kept;
        // A course without a remote id would appear as empty text and fail the comparison instead
        // of being passed over.
        for (const auto& c : courses.findAll()) kept.push_back(c.remoteId.value_or(QString()));
        // Sorting makes the result independent of the order of findAll; the expected list is
        // written in sorted order, "new" before "old".
        std::sort(kept.begin(), kept.end());
        const std::vector<QString> expected =
            r.replaces ? std::vector<QString>{s("new")} : std::vector<QString>{s("new"), s("old")};
        EXPECT_EQ(kept, expected);
    }
    // Within one transaction as well, and a reopened database keeps one.
    auto courses = db_->collection<LearningCourse>();
    // No user is given, so the three are equal signed-out courses. Each put has to replace the one
    // before it, although nothing has been committed yet.
    db_->writeTxn([&] {
        courses.clear();
        for (int i = 0; i < 3; ++i) {
            LearningCourse c = LearningCourse::fromCodes(s("ja"), s("en"));
            courses.put(c);
        }
    });
    open();
    // The collection is fetched anew, because courses was obtained from the handle that open() has
    // let go.
    EXPECT_EQ(db_->collection<LearningCourse>().count(), 1);
}

TEST_F(RecordsDbTest, TypedQueriesOfTerms) {
    auto terms = db_->collection<WordIsar>();
    std::vector<WordIsar> ws;
    for (int i = 0; i < 4; ++i) {
        // Terms 0 to 2 belong to u1 and term 3 to u2.
        WordIsar w = WordIsar::create(i < 3 ? s("u1") : s("u2"));
        // The dates run backwards, 100, 99, 98, 97, so sorting by date reverses the order of
        // insertion and cannot be mistaken for it. The repetitions hold the index and serve as a
        // label.
        w.nextRepetitionDate = Instant::fromMicros(100 - i);
        w.repetitions = QString::number(i);
        w.syncId = QStringLiteral("s%1").arg(i);
        w.syncPending = i % 2 == 0;
        if (i == 1) w.remoteSenseId = 8;
        ws.push_back(w);
    }
    ws[0].course = LearningCourse::fromCodes(s("de"), s("en"), s("u1"));
    db_->writeTxn([&] {
        // The loop takes references so that the ids given on saving land in ws, where the checks
        // below read them.
        for (auto& w : ws) WordIsarLinks::putWithLinks(*db_, w);
    });
    auto q = terms.filter(WordIsarQuery::userIdEqualTo(s("u1")));
    // Term 3 has the earliest date and would lead the result if the user filter were lost in
    // sorting.
    EXPECT_EQ(WordIsarQuery::repetitionsProperty(WordIsarQuery::sortByNextRepetitionDate(q)),
              (std::vector<QString>{s("2"), s("1"), s("0")}));
    EXPECT_EQ(terms.filter(WordIsarQuery::syncIdEqualTo(s("s3"))).findFirst()->userId, s("u2"));
    EXPECT_EQ(terms.filter(WordIsarQuery::syncPendingEqualTo()).count(), 2);
    EXPECT_EQ(terms.filter(WordIsarQuery::remoteSenseIdIsNotNull()).findFirst()->id, ws[1].id);
    // A condition on the linked course selects terms. Only term 0 has a course, and fromCodes gave
    // it the full key "de_en-US" although it was built from "en".
    EXPECT_EQ(terms.filter(WordIsarQuery::course(LearningCourseQuery::normalizedLanguagePairEqualTo(s("de_en-US"))))
                  .findIds(),
              std::vector<std::int64_t>{ws[0].id});
    EXPECT_EQ(terms.filter(WordIsarQuery::courseIsNull()).count(), 3);
    EXPECT_EQ(terms.filter(WordIsarQuery::informationIsNull()).count(), 4);
}

TEST_F(RecordsDbTest, ProfilesShareTheFixedId) {
    auto profiles = db_->collection<Profile>();
    Profile a = Profile::empty(s("a"));
    Profile b = Profile::empty(s("b"));
    db_->writeTxn([&] { profiles.put(a); });
    // Both profiles carry the same fixed id, so the second put overwrites the first even though
    // the users differ.
    db_->writeTxn([&] { profiles.put(b); });
    const auto all = profiles.findAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front().uid, s("b"));
}

}  // namespace
}  // namespace tavirol
