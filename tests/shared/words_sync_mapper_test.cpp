/*
 * Pins down how stored terms and lists become outgoing changes, and how incoming backend records
 * are written onto them. On the way out a term passes through contentOf and contentHash to
 * changeFor, which has nothing to report once markSynced has recorded the current state as agreed.
 * On the way in, applyContent and applyPicture alter an existing record, while newWord and newList
 * build one. Merging of list members is checked on plain sets. The mapper is called on values in
 * memory, and the fixture puts a manual clock in the clock pod before each test so that time
 * stamps can be compared exactly.
 */
#include "base/time/clock.h"
#include "shared/services/words_sync/words_sync_mapper.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

class WordsSyncMapperTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so time advanced in one test does not reach the
    // next. The clock has to be in the pod before the mapper is called, because applyPicture and
    // newList take their stamps from it.
    void SetUp() override {
        clock = std::make_shared<ManualClock>(Instant::fromMillis(1'700'000'000'000));
        clockPod.overrideWith(clock);
    }

    // Sets the information and leaves the term's own text as create made it. A test that needs the
    // two to disagree sets the text afterwards.
    static WordIsar termWith(TermInformation info) {
        WordIsar term = WordIsar::create("u1");
        term.information = std::move(info);
        return term;
    }
    // Leaving out the translation passes a null QString, which Qt also reports as empty.
    static TermInformation info(const QString& text, const QString& translation = {}) {
        return TermInformation::create("es", text, translation, "en");
    }

    std::shared_ptr<ManualClock> clock;
};

// The expected hash is written as a number instead of being computed by a second call, so a change
// to the hashing fails here even when it would alter both sides alike.
TEST_F(WordsSyncMapperTest, ContentHashFollowsTheAgreedVector) {
    EXPECT_EQ(WordsSyncMapper::contentHash(WordSyncContent{.text = "abc"}), 4035561888u);

    TermInformation blank = info("abc");
    blank.text = "abc ";  // a trailing blank stored on the information
    WordIsar term = termWith(blank);
    term.text = "other";  // the term's own text is not used while information exists
    // The text is trimmed before it is hashed, so "abc " and "abc" are the same content and a
    // stray blank does not make a term look edited.
    EXPECT_EQ(WordsSyncMapper::contentOf(term).text, "abc");
    EXPECT_EQ(WordsSyncMapper::contentHash(WordsSyncMapper::contentOf(term)), 4035561888u);

    TermInformation pictured = info("abc");
    pictured.ownPictureId = "p1";
    const auto withPicture = WordsSyncMapper::contentHash(WordsSyncMapper::contentOf(termWith(pictured)));
    EXPECT_NE(withPicture, 4035561888u);
    // The id p1 stays set, so the file name alone takes the picture out of the content and brings
    // the hash back to that of plain "abc".
    pictured.ownPictureFile = "waiting.jpg";  // the picture still waits for upload: not part of the content
    EXPECT_EQ(WordsSyncMapper::contentHash(WordsSyncMapper::contentOf(termWith(pictured))), 4035561888u);

    TermInformation categorised = info("abc");
    categorised.lexicalCategory = TermLexicalCategory::properNoun;
    categorised.dictionaryExampleId = 12;
    WordIsar withIds = termWith(categorised);
    // The sense id sits on the term while the category and the example id sit on the information,
    // so contentOf is given a term with both parts filled.
    withIds.remoteSenseId = 5;
    const auto content = WordsSyncMapper::contentOf(withIds);
    EXPECT_EQ(content.lexicalCategory, "properNoun");
    EXPECT_EQ(content.senseExampleId, 12);
    EXPECT_NE(WordsSyncMapper::contentHash(content), 4035561888u);

    // Without information the term's own fields supply the content, trimmed in the same way: " uno
    // " gives "uno" and " sí " gives "sí". The whole struct is compared, so fields not named in
    // the expected value must hold their defaults.
    WordIsar bare = WordIsar::create("u1", {.exampleOfUse = " sí ", .text = " uno ", .translation = "one"});
    EXPECT_EQ(WordsSyncMapper::contentOf(bare), (WordSyncContent{.text = "uno", .translation = "one", .example = "sí"}));
}

// One term goes through creation, confirmation, an answer and an edit. changeFor compares it with
// what the last markSynced left on it, so each step builds on the one before and the order
// matters.
TEST_F(WordsSyncMapperTest, ChangeForSendsOnlyWhatChangedSinceTheLastConfirmation) {
    WordIsar term = termWith(info("perro", "dog"));
    term.syncId = "c-1";
    term.repetitions = "1";
    term.source = WordIsarSource::manual;

    const auto fresh = WordsSyncMapper::changeFor(term, 17);
    // The optionals are dereferenced below, so a missing half has to end the test here. A term
    // never confirmed sends both content and progress, and its base history is absent, which is
    // not the same as empty.
    ASSERT_TRUE(fresh && fresh->content && fresh->progress);
    EXPECT_EQ(fresh->id, std::nullopt);
    EXPECT_EQ(fresh->progress->baseRepetitions, std::nullopt);
    EXPECT_EQ(fresh->learningCourseId, 17);
    EXPECT_EQ(fresh->source, "manual");
    EXPECT_EQ(fresh->content->changedAt, term.createdAt);  // no content change time yet

    // The confirmation carries no text, yet the term counts as agreed afterwards. The missing
    // wording is not taken as a difference from "perro".
    WordsSyncMapper::markSynced(term, UserTerm{.id = 41, .clientId = "c-1", .repetitions = "1"});
    EXPECT_EQ(WordsSyncMapper::changeFor(term, 17), std::nullopt);

    term.repetitions = "10";
    term.syncChangedAt = Instant::fromMillis(5);
    // Only the history moved, from "1" to "10", so the content is left out. Progress carries the
    // agreed "1" as its base next to the new "10", with syncChangedAt as its time.
    const auto answered = WordsSyncMapper::changeFor(term, 17);
    ASSERT_TRUE(answered && answered->progress);
    EXPECT_EQ(answered->content, std::nullopt);
    EXPECT_EQ(answered->id, 41);
    EXPECT_EQ(answered->progress->baseRepetitions, "1");
    EXPECT_EQ(answered->progress->repetitions, "10");
    EXPECT_EQ(answered->progress->changedAt, Instant::fromMillis(5));

    // Agreeing on "10" first settles the answer, so the edit that follows must show up as content
    // alone.
    WordsSyncMapper::markSynced(term, UserTerm{.id = 41, .clientId = "c-1", .repetitions = "10"});
    TermInformation renamed = *term.information;
    renamed.translation = "hound";
    term.information = renamed;
    const auto edited = WordsSyncMapper::changeFor(term, 17);
    ASSERT_TRUE(edited && edited->content);
    EXPECT_EQ(edited->progress, std::nullopt);
    EXPECT_EQ(edited->content->translation, "hound");
}

TEST_F(WordsSyncMapperTest, ApplyContentTakesTheBackendWordingButKeepsWhatItLeftOut) {
    struct Case {
        const char* what;
        UserTerm remote;
        QString translation;
        QString definition;
        std::optional<QString> definitionTranslation;
        bool needsDetails;
        std::optional<std::int64_t> senseId;
    };
    // Absent and empty are different inputs. An absent translation keeps "dog" and an empty one
    // clears it, while an empty definition leaves "a dog" in place. When "a hound" replaces "a
    // dog", the cached "un perro" goes as well, since it translated the old wording.
    const std::vector<Case> cases{
        {"empty definition keeps the stored one, empty translation clears",
         UserTerm{.translation = QString(""), .definition = ""}, "", "a dog", "un perro", false, std::nullopt},
        {"no translation key keeps the stored translation", UserTerm{.text = "can"}, "dog", "a dog", "un perro", false,
         std::nullopt},
        {"a new definition drops its cached translation", UserTerm{.translation = QString("dog"), .definition = "a hound"},
         "dog", "a hound", std::nullopt, false, std::nullopt},
        {"a new sense asks for dictionary details", UserTerm{.senseId = 9, .translation = QString("dog")}, "dog", "a dog",
         "un perro", true, 9},
    };
    for (const auto& c : cases) {
        // The cases share the same assertions, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.what);
        // Built anew in each pass because applyContent changes the term in place.
        TermInformation stored = info("perro", "dog");
        stored.definition = "a dog";
        stored.definitionTranslation = "un perro";
        WordIsar term = termWith(stored);
        WordsSyncMapper::applyContent(term, c.remote);
        EXPECT_EQ(term.information->translation, c.translation);
        EXPECT_EQ(term.information->definition, c.definition);
        EXPECT_EQ(term.information->definitionTranslation, c.definitionTranslation);
        EXPECT_EQ(term.needsDictionaryDetails, c.needsDetails);
        EXPECT_EQ(term.remoteSenseId, c.senseId);
    }

    // An absent sense is not read as "keep", unlike an absent translation. Sense 9 is cleared, and
    // the wait for dictionary details ends with it, as there is no sense left to read them by.
    WordIsar withSense = termWith(info("perro"));
    withSense.remoteSenseId = 9;
    withSense.needsDictionaryDetails = true;
    WordsSyncMapper::applyContent(withSense, UserTerm{});  // the sense was removed
    EXPECT_EQ(withSense.remoteSenseId, std::nullopt);
    EXPECT_FALSE(withSense.needsDictionaryDetails);

    WordIsar noInformation = WordIsar::create("u1", {.text = "x"});
    WordsSyncMapper::applyContent(noInformation, UserTerm{.text = "y", .translation = QString("z")});
    EXPECT_EQ(noInformation.text, "x");
}

TEST_F(WordsSyncMapperTest, ApplyPictureLetsAWaitingLocalPictureWin) {
    const UserTermPicture remote{"p2", "https://f/p2", "https://t/p2"};
    TermInformation waiting = info("a");
    waiting.ownPictureFile = "mine.jpg";
    waiting.ownPictureId = "p1";
    // Comparing with a full copy shows that neither a removal nor another picture from the backend
    // touches a field while a local file waits.
    const TermInformation before = waiting;
    WordsSyncMapper::applyPicture(waiting, std::nullopt);
    WordsSyncMapper::applyPicture(waiting, remote);
    EXPECT_EQ(waiting, before);

    TermInformation shown = info("a");
    WordsSyncMapper::applyPicture(shown, remote);
    EXPECT_EQ(shown.ownPictureThumbUrl, "https://t/p2");
    EXPECT_EQ(shown.ownPictureChangedAt, clock->now());
    // Time passes so that a needless rewrite would show: the stamp must stay at the starting time
    // and not move five seconds on.
    clock->advanceSeconds(5);
    WordsSyncMapper::applyPicture(shown, remote);  // the same picture: nothing changes
    EXPECT_EQ(shown.ownPictureChangedAt, Instant::fromMillis(1'700'000'000'000));
    // Taking the picture away is a change too, so the stamp moves to the advanced time while the
    // id and the address are cleared.
    WordsSyncMapper::applyPicture(shown, std::nullopt);
    EXPECT_EQ(shown.ownPictureId, std::nullopt);
    EXPECT_EQ(shown.ownPictureFullUrl, std::nullopt);
    EXPECT_EQ(shown.ownPictureChangedAt, clock->now());
}

TEST_F(WordsSyncMapperTest, DictionaryDetailsFillOnlyWhatIsEmpty) {
    // A translation of two blanks counts as empty, so "dog" may fill it.
    TermInformation mine = info("perro", "  ");
    mine.definition = "my own";
    TermInformation dict = info("perro (n)", "dog");
    dict.definition = "a domestic animal";
    dict.definitionTranslation = "un animal";
    dict.example = "El perro ladra.";
    dict.exampleTranslation = "The dog barks.";
    dict.dictionaryExampleId = 4;
    dict.lexicalCategory = TermLexicalCategory::noun;
    dict.language = "es-ES";
    dict.synonyms = {"can"};
    dict.publicImageThumbUrl = "https://img/t";
    WordsSyncMapper::fillDictionaryDetails(mine, dict);
    EXPECT_EQ(mine.text, "perro");
    EXPECT_EQ(mine.translation, "dog");
    EXPECT_EQ(mine.definition, "my own");
    // The user's own definition stays, so the dictionary's "un animal" is left out as well: it
    // translates a definition this term does not show.
    EXPECT_EQ(mine.definitionTranslation, std::nullopt);
    EXPECT_EQ(mine.example, "El perro ladra.");
    EXPECT_EQ(mine.exampleTranslation, "The dog barks.");
    EXPECT_EQ(mine.dictionaryExampleId, 4);
    EXPECT_EQ(mine.lexicalCategory, TermLexicalCategory::noun);
    // The term was created with "es" and still ends up with the dictionary's "es-ES", so the
    // language is not limited to filling a blank.
    EXPECT_EQ(mine.language, "es-ES");
    EXPECT_EQ(mine.synonyms, std::vector<QString>{"can"});
    EXPECT_EQ(mine.publicImageThumbUrl, "https://img/t");
}

TEST_F(WordsSyncMapperTest, NewRecordsFromTheBackendAreAlreadyAgreed) {
    LearningCourse course = LearningCourse::fromCodes("es", "en", QString("u1"));
    // The course holds its remote id as text, while the backend record and changeFor use the
    // number 17.
    course.remoteId = "17";
    const UserTerm remote{.id = 5, .clientId = "c-5", .learningCourseId = 17, .senseId = 3, .source = "highlight",
                          .text = "perro", .translation = QString("dog"), .lexicalCategory = "noun",
                          .picture = UserTermPicture{"p", "https://f", "https://f"}, .repetitions = "12",
                          .nextRepetitionAt = Instant::fromMillis(9), .addedAt = Instant::fromMillis(3)};
    const WordIsar term = WordsSyncMapper::newWord(remote, course);
    EXPECT_EQ(term.userId, "u1");
    EXPECT_EQ(term.source, WordIsarSource::highlight);
    EXPECT_EQ(term.createdAt, Instant::fromMillis(3));
    EXPECT_EQ(term.nextRepetitionDate, Instant::fromMillis(9));
    EXPECT_TRUE(term.needsDictionaryDetails);
    EXPECT_EQ(term.remoteId, 5);
    EXPECT_EQ(term.syncId, "c-5");
    EXPECT_EQ(term.syncedRepetitions, "12");
    EXPECT_FALSE(term.syncPending);
    // The wording goes to the information, and the term's own text stays empty.
    EXPECT_TRUE(term.text.isEmpty());
    EXPECT_EQ(term.information->text, "perro");
    EXPECT_EQ(term.information->lexicalCategory, TermLexicalCategory::noun);
    EXPECT_EQ(term.information->ownPictureId, "p");
    // A term just received must not be sent straight back, so newWord has to leave it in an agreed
    // state.
    EXPECT_EQ(WordsSyncMapper::changeFor(term, 17), std::nullopt);

    // A source name without a matching value becomes unknown, so the record is still accepted.
    EXPECT_EQ(WordsSyncMapper::newWord(UserTerm{.source = "fromMars"}, course).source, WordIsarSource::unknown);

    // No creation time is given, so the list takes the clock's now. Its agreed name starts equal
    // to the title, which lets a later rename be noticed.
    const WordList list = WordsSyncMapper::newList(
        UserTermList{.id = 8, .clientId = "l-8", .title = "Food", .source = "nonsense", .members = {"a"}}, course);
    EXPECT_EQ(list.source, WordListSource::unknown);
    EXPECT_EQ(list.createDate, clock->now());
    EXPECT_EQ(list.remoteId, 8);
    EXPECT_EQ(list.syncedName, "Food");
}

TEST_F(WordsSyncMapperTest, MemberSetsMergeAfterDownloadAndUpload) {
    using Set = MemberSet;
    // The base is what both sides last agreed on. The expected sets equal the remote members plus
    // those added locally since the base: in the first row {a, d} gains c, while b, dropped
    // remotely, goes.
    struct Down {
        std::optional<std::vector<QString>> base;
        Set local, remote, expected;
    };
    const std::vector<Down> downs{
        {std::vector<QString>{"a", "b"}, {"a", "b", "c"}, {"a", "d"}, {"a", "c", "d"}},  // c is a local addition
        {std::nullopt, {"a", "x"}, {"b"}, {"b"}},                                      // no base: the backend's
        {std::vector<QString>{"a"}, {}, {"a", "b"}, {"a", "b"}},                        // local removal of a undone
    };
    for (const auto& d : downs) EXPECT_EQ(WordsSyncMapper::membersAfterDownload(d.base, d.local, d.remote), d.expected);

    // The local set may have moved on since the sent one was taken. The rows fit the remote
    // members plus local additions to the base, less what was sent but has since been removed
    // locally. In the second row {a, c} loses a and leaves {c}.
    struct Up {
        Set local, sent;
        std::optional<Set> base;
        Set remote, expected;
    };
    const std::vector<Up> ups{
        {{"a", "b", "x"}, {"a", "b"}, Set{"a"}, {"a"}, {"a", "b", "x"}},  // own addition and one made meanwhile stay
        {{}, {"a"}, Set{"a", "b"}, {"a", "c"}, {"c"}},                    // removed meanwhile stays removed
        {{"a", "b"}, {"a", "b"}, std::nullopt, {"a", "b", "c"}, {"a", "b", "c"}},  // the backend adds c
        {{"a"}, {"a", "b"}, Set{"a", "b"}, {"a"}, {"a"}},  // b was removed meanwhile, and agreed before
    };
    for (const auto& u : ups)
        EXPECT_EQ(WordsSyncMapper::membersAfterUpload(u.local, u.sent, u.base, u.remote), u.expected);

    // Order and repeats do not count.
    EXPECT_TRUE(WordsSyncMapper::sameMembers({"b", "a", "a"}, {"a", "b"}));
    EXPECT_FALSE(WordsSyncMapper::sameMembers({"a"}, {"a", "b"}));
}

TEST_F(WordsSyncMapperTest, ListChangesCarrySortedMembersAndRenamesCount) {
    WordList list = WordList::create("Food");
    list.syncId = "l-1";
    list.source = WordListSource::createdByUser;

    const auto fresh = WordsSyncMapper::listChangeFor(list, 17, {"b", "a"});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->current, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(fresh->base, std::nullopt);
    EXPECT_EQ(fresh->title, "Food");
    EXPECT_EQ(fresh->source, "createdByUser");

    list.remoteId = 4;
    // The agreed members are stored as b, a and must still equal a, b; when sent as the base they
    // come out sorted.
    list.syncedMembers = std::vector<QString>{"b", "a"};
    list.wordListName = "Meals";  // agreed before the name was kept: only members count
    EXPECT_EQ(WordsSyncMapper::listChangeFor(list, 17, {"a", "b"}), std::nullopt);

    list.syncedName = "Food";  // the agreed name differs: a rename alone is a change
    const auto renamed = WordsSyncMapper::listChangeFor(list, 17, {"a", "b"});
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->title, "Meals");
    EXPECT_EQ(renamed->base, (std::vector<QString>{"a", "b"}));
    list.syncedName = "Meals";
    EXPECT_EQ(WordsSyncMapper::listChangeFor(list, 17, {"a", "b"}), std::nullopt);
    // The name is agreed again, so the missing b alone makes this a change.
    EXPECT_EQ(WordsSyncMapper::listChangeFor(list, 17, {"a"})->current, std::vector<QString>{"a"});
}

}  // namespace
}  // namespace tavirol::test
