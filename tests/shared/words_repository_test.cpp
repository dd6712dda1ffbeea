/*
 * Saves terms through a WordsRepository into a test database and checks what its queries give
 * back, and what rows the saves leave behind. Terms are mostly built in memory with a pair text
 * and no course, so a save has to find or create the user's LearningCourse and link it. States
 * that a save would not produce, such as a soft-deleted course, are written straight into the
 * collections with db().writeTxn. The repository's asynchronous calls go through run(), which
 * gives their result before the next step.
 */
#include "repository_test_base.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/treats_past_progress/treats_past_progress.h"
#include "shared/services/words_sync/words_sync_repository.h"

#include <algorithm>

namespace tavirol::test {
namespace {

class WordsRepositoryTest : public RepositoryTest {
protected:
    // The pair text is set after create(), so the term carries the exact spelling a test passes,
    // even a legacy or malformed one. The term has neither a course nor an information record; its
    // translation is derived from the text, "cat" giving "cat-t".
    static WordIsar term(const QString& user, const QString& text, const QString& pair = "en-US_es-ES") {
        WordIsar w = WordIsar::create(user, {.text = text, .translation = text + "-t"});
        w.languagePairString = pair;
        return w;
    }
    // Reads the rows of every user, so the counts in the tests also include courses put there by
    // storeCourse.
    std::vector<LearningCourse> courses() { return db().collection<LearningCourse>().findAll(); }
};

// The second term must find the course that the same batch has just made for the first, although
// the two spell the pair differently: "en_es" and "en-US_es-ES" share one normalized key.
TEST_F(WordsRepositoryTest, TwoTermsOfANewPairShareOnePendingCourseAndOneChangeTime) {
    WordsRepository repo;
    int events = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++events; });
    const auto ids = run(repo.saveList({term("u1", "cat", "en_es"), term("u1", "dog", "en-US_es-ES")}));
    ASSERT_EQ(ids.size(), 2u);
    // Two terms and a new course are announced as one change, so a listener does not see a
    // half-saved batch.
    EXPECT_EQ(events, 1);
    const auto all = courses();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].syncStatus, LearningCourseSyncStatus::pendingCreate);
    EXPECT_EQ(all[0].normalizedLanguagePair, "en-US_es-ES");
    EXPECT_EQ(all[0].userId, "u1");
    // The course keeps the spelling of the term that caused it, next to the normalized key used
    // for matching.
    EXPECT_EQ(all[0].originalLegacyLanguagePair, "en_es");
    const auto stored = run(repo.getAllByIds(ids));
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& w : stored) {
        ASSERT_TRUE(w.course);
        EXPECT_EQ(w.course->id, all[0].id);
        EXPECT_TRUE(w.syncPending);
        // saveList marks the terms as pending but sets no content change time, unlike
        // saveTermWithInformation, which a later test checks for one.
        EXPECT_FALSE(w.syncContentChangedAt.has_value());
    }
    EXPECT_EQ(stored[0].syncChangedAt, stored[1].syncChangedAt);

    // Another user's term of the same pair gets a course of its own.
    run(repo.saveList({term("u2", "cow")}));
    // One course for u1 and one for u2: the owner is part of what identifies a course, not the
    // pair alone.
    EXPECT_EQ(courses().size(), 2u);
}

// A pair text with an empty side names no course: none is made of it, and an answer saved on
// a term stored so keeps the course it links to.
TEST_F(WordsRepositoryTest, APairWithAnEmptySideMakesNoCourse) {
    WordsRepository repo;
    const auto course = storeCourse("en-US_es-ES", "u1");
    // Both sides empty, then only the second, then only the first.
    for (const QString pair : {"_", "en-US_", "_es-ES"}) {
        SCOPED_TRACE(pair.toStdString());
        WordIsar linked = term("u1", "cat", pair);
        linked.course = course;
        linked.remember();
        const auto id = run(repo.saveList({linked})).front();
        const auto stored = run(repo.getAllByIds({id})).front();
        ASSERT_TRUE(stored.course);
        EXPECT_EQ(stored.course->id, course.id);
        // This term has the same malformed pair but no link to fall back on. The count stays at
        // the one course stored before the loop.
        run(repo.saveList({term("u1", "dog", pair)}));
        EXPECT_EQ(courses().size(), 1u);
    }
}

// The foreign course has the very pair of the term, so comparing pairs would accept it. The save
// has to compare the owners and replace the link.
TEST_F(WordsRepositoryTest, ATermLinkedToAnotherUsersCourseIsRelinked) {
    WordsRepository repo;
    const auto foreign = storeCourse("en-US_es-ES", "u2");
    WordIsar w = term("u1", "cat");
    w.course = foreign;
    const auto id = run(repo.saveList({w})).front();
    const auto stored = run(repo.getAllByIds({id})).front();
    ASSERT_TRUE(stored.course);
    EXPECT_NE(stored.course->id, foreign.id);
    EXPECT_EQ(stored.course->userId, "u1");
}

TEST_F(WordsRepositoryTest, ASoftDeletedCoursesTermsLeaveDeckQueriesButNotTheUsersTerms) {
    WordsRepository repo;
    run(repo.saveList({term("u1", "cat"), term("u1", "hund", "de-DE_en-US")}));
    const auto spanishPair = LanguagePair::fromString("en-US_es-ES");
    const auto germanPair = LanguagePair::fromString("de-DE_en-US");
    auto all = courses();
    ASSERT_EQ(all.size(), 2u);
    // The two courses are told apart by their key, so the test does not depend on the order in
    // which findAll gives them.
    auto spanish = all[0].normalizedLanguagePair == "en-US_es-ES" ? all[0] : all[1];
    const auto german = all[0].normalizedLanguagePair == "en-US_es-ES" ? all[1] : all[0];
    EXPECT_EQ(run(repo.getLanguageDeck("u1", spanishPair)).size(), 1u);
    // With both a pair and a course id, the id alone selects.
    EXPECT_EQ(run(repo.getLanguageDeck("u1", spanishPair, german.id)).front().text, "hund");

    // Only the course row changes here. The terms keep their link to it, so the queries below have
    // to look at the course to leave its terms out.
    spanish.deletedAt = clock->now();
    db().writeTxn([&] { db().collection<LearningCourse>().put(spanish); });

    EXPECT_TRUE(run(repo.getLanguageDeck("u1", spanishPair)).empty());
    EXPECT_TRUE(run(repo.getLanguageDeck("u1", std::nullopt, spanish.id)).empty());
    // With neither a pair nor a course id the deck spans the user's courses, which leaves the
    // German term alone.
    const auto any = run(repo.getLanguageDeck("u1"));
    ASSERT_EQ(any.size(), 1u);
    EXPECT_EQ(any[0].text, "hund");
    EXPECT_EQ(run(repo.getRepetitionsByUser("u1")).size(), 1u);
    EXPECT_FALSE(run(repo.getTermByRemoteSenseIdForPair(spanishPair, 1, "u1")).has_value());
    const auto keys = run(repo.getUserWordDuplicateKeys("u1"));
    // The duplicate keys skip the deleted course's term too, so the user can add "cat" again
    // without it counting as a duplicate.
    ASSERT_EQ(keys.size(), 1);
    EXPECT_TRUE(keys.begin()->contains("hund"));
    // This query does not filter by course: both terms are still stored.
    EXPECT_EQ(run(repo.getAllWordsByUser("u1")).size(), 2u);
    EXPECT_EQ(run(repo.getLanguageDeck("u1", germanPair)).size(), 1u);
}

TEST_F(WordsRepositoryTest, TheUsersHistoriesAndTheirMasteredCountCoverTermsWithNoOrALiveCourse) {
    const LearningCourse live = storeCourse("en-US_es-ES", "u1");
    LearningCourse deleted = storeCourse("de-DE_en-US", "u1");
    deleted.deletedAt = clock->now();
    db().writeTxn([&] { db().collection<LearningCourse>().put(deleted); });
    struct Stored {
        const char* history;
        std::optional<LearningCourse> course;
        const char* user;
        bool counted;
    };
    // Each row is a history, the linked course, the owner and whether the query should give it.
    // The u2 row links to u1's live course, so only the term's own user can rule it out.
    const std::vector<Stored> table{
        {"19", live, "u1", true},          // learned
        {"111111", live, "u1", true},      // ready for the confidence check
        {"11", live, "u1", true},          // too few answers
        {"111101", std::nullopt, "u1", true},  // no course
        {"9", std::nullopt, "u1", true},
        {"", live, "u1", true},
        {"19", deleted, "u1", false},      // a deleted course's term
        {"9", live, "u2", false},          // another user's term
    };
    std::vector<QString> expected;
    db().writeTxn([&] {
        for (const Stored& row : table) {
            WordIsar w = term(row.user, QString::fromLatin1(row.history) + QStringLiteral("-text"));
            w.repetitions = QString::fromLatin1(row.history);
            w.course = row.course;
            // Stored without the repository, because saveList would create a course for the rows
            // that have none and relink the u2 row to a course of its own.
            WordIsarLinks::putWithLinks(db(), w);
            if (row.counted) expected.push_back(w.repetitions);
        }
    });
    WordsRepository repo;
    std::vector<QString> histories = run(repo.getRepetitionsByUser("u1"));
    // Both lists are sorted since the order of the histories is not part of the check; equal
    // vectors still prove that repeated values come the right number of times.
    std::sort(histories.begin(), histories.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(histories, expected);
    // The treats ladders count the same terms the histories give.
    EXPECT_EQ(run(countProgress("u1", live, {})).masteredWords, countMasteredWords(expected));
    // The literal keeps the comparison above from passing with two equally wrong counts: six
    // histories are expected and three of them count as mastered.
    EXPECT_EQ(countMasteredWords(expected), 3);
}

TEST_F(WordsRepositoryTest, ListenLanguageDeckGivesTheDeckAtOnceThenAfterEachChange) {
    WordsRepository repo;
    run(repo.saveList({term("u1", "cat")}));
    std::vector<QStringList> seen;
    // Held by pointer so that the test can destroy the listener's context while the repository
    // lives on.
    auto context = std::make_unique<QObject>();
    run(repo.listenLanguageDeck(LanguagePair::fromString("en_es"), "u1", context.get(),
                                [&](std::vector<WordIsar> deck) {
                                    QStringList texts;
                                    for (const auto& w : deck) {
                                        EXPECT_TRUE(w.course);  // links come loaded
                                        texts << w.text;
                                    }
                                    seen.push_back(texts);
                                }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QStringList{"cat"});

    // One value per committed change; terms of other users and pairs stay out.
    run(repo.saveList({term("u1", "dog"), term("u2", "cow"), term("u1", "hund", "de-DE_en-US")}));
    // The batch holds three terms but gives one new deck, and only "dog" joins "cat" in it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (QStringList{"cat", "dog"}));

    // The next change after its course was soft-deleted gives an empty deck; nothing comes
    // after the context is gone.
    auto course = run(repo.getAllByIds({1})).front().course.value();
    // The listener follows changes of terms, not of courses, so this write alone delivers nothing
    // and the count below stays at two.
    course.deletedAt = clock->now();
    db().writeTxn([&] { db().collection<LearningCourse>().put(course); });
    EXPECT_EQ(seen.size(), 2u);
    // Term 1 is "cat", the first one stored in this test. Saving it unchanged is enough to have
    // the deck read again, and only then does the course's deletion show.
    run(repo.save(*db().collection<WordIsar>().get(1)));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].isEmpty());
    context.reset();
    run(repo.saveList({term("u1", "bird")}));
    EXPECT_EQ(seen.size(), 3u);
}

// A large user's information records are read by workers in blocks of ids: each term must
// get its own record, whatever lies between (another user's terms).
TEST_F(WordsRepositoryTest, ALargeUsersTermsComeWithTheirOwnInformation) {
    constexpr int kTerms = 2100;
    // The user is part of the information text, as in "u1 6" and "u2 6", so a record taken from
    // the other user's term with the same number is noticed.
    const auto withInformation = [](const QString& user, const QString& text) {
        WordIsar w = term(user, text);
        TermInformation info;
        info.text = user + " " + text;
        info.translation = info.text + "-t";
        info.synonyms = {text + " alike"};
        info.transcriptions = {{"ipa", text}};
        w.information = info;
        return w;
    };
    WordsRepository repo;
    std::vector<WordIsar> terms;
    for (int i = 0; i < kTerms; ++i) {
        terms.push_back(withInformation("u1", QString::number(i)));
        // Every third number also gets a u2 term: 700 of them among the 2100, so u1's ids have
        // gaps and a block of ids does not match a block of u1's terms.
        if (i % 3 == 0) terms.push_back(withInformation("u2", QString::number(i)));
    }
    run(repo.saveList(std::move(terms)));
    const auto read = run(repo.getAllWordsByUserWithInfoPreloaded("u1"));
    ASSERT_EQ(read.size(), static_cast<std::size_t>(kTerms));
    for (const auto& t : read) {
        ASSERT_TRUE(t.information) << t.text.toStdString();
        EXPECT_EQ(t.information->text, "u1 " + t.text);
        // The lists are compared as well as the plain text, since they must belong to the same
        // record.
        EXPECT_EQ(t.information->synonyms, std::vector<QString>{t.text + " alike"});
        EXPECT_EQ(t.information->transcriptions, (std::vector<TermTranscription>{{"ipa", t.text}}));
        ASSERT_TRUE(t.course);
        EXPECT_EQ(t.course->userId, "u1");
    }
}

TEST_F(WordsRepositoryTest, DuplicateKeysKeepThePartsApart) {
    using C = TermLexicalCategory;
    // The parts are joined with bars in the order user, pair key, text, translation, category.
    EXPECT_EQ(WordsRepository::duplicateKey("u", "en-US_es-ES", "cat", "gato", C::unknown), "u|en-US_es-ES|cat|gato|unknown");
    EXPECT_EQ(WordsRepository::duplicateKey("u|1", "k", "a\\b\\", "|c|", C::noun), "u\\|1|k|a\\\\b\\\\|\\|c\\||noun");
    // Joined without escaping, both sides would read u|k|a|b|c|noun.
    EXPECT_NE(WordsRepository::duplicateKey("u", "k", "a|b", "c", C::noun), WordsRepository::duplicateKey("u", "k", "a", "b|c", C::noun));
    // Here a plain join would give a\||c for the two middle parts on both sides; escaping the
    // backslash as well keeps a part's last character from being read together with the separator.
    EXPECT_NE(WordsRepository::duplicateKey("u", "k", "a\\", "|c", C::noun), WordsRepository::duplicateKey("u", "k", "a\\|", "c", C::noun));
    EXPECT_NE(WordsRepository::duplicateKey("u", "k", "Cat", "gato", C::noun), WordsRepository::duplicateKey("u", "k", "cat", "gato", C::noun));

    WordsRepository repo;
    WordIsar blank = term("u1", "sun");
    blank.translation = "  ";
    WordIsar upper = term("u1", "Cat");
    upper.translation = "gato";
    WordIsar lower = term("u1", "cat");
    lower.translation = "gato";
    // The term's own text differs from its information's text, to show that the key is built from
    // the information when there is one.
    WordIsar withInfo = term("u1", "own text");
    TermInformation info;
    info.text = "phrase text";
    info.translation = "frase";
    info.lexicalCategory = C::phrase;
    withInfo.information = info;
    run(repo.saveList({blank, upper, lower, withInfo}));
    const auto keys = run(repo.getUserWordDuplicateKeys("u1"));
    // Four terms give three keys, because the one with a blank translation gets none. "Cat" and
    // "cat" count separately.
    EXPECT_EQ(keys.size(), 3);
    EXPECT_TRUE(keys.contains("u1|en-US_es-ES|Cat|gato|unknown"));
    EXPECT_TRUE(keys.contains("u1|en-US_es-ES|phrase text|frase|phrase"));
}

TEST_F(WordsRepositoryTest, SavingASenseTheUserHasInTheCourseGivesTheStoredTerm) {
    WordsRepository repo;
    WordIsar first = term("u1", "bank");
    first.remoteSenseId = 42;
    TermInformation info;
    info.text = "bank";
    first.information = info;
    const WordIsar stored = run(repo.saveTermWithInformation(first));
    EXPECT_NE(stored.id, kUnsavedRecordId);
    EXPECT_TRUE(stored.syncContentChangedAt.has_value());
    ASSERT_TRUE(stored.information);
    ASSERT_TRUE(stored.course);

    WordIsar again = term("u1", "bank again");
    again.remoteSenseId = 42;
    again.information = info;
    // The sense id and the course decide, not the text: "bank again" is dropped and the stored
    // term comes back.
    const WordIsar result = run(repo.saveTermWithInformation(again));
    EXPECT_EQ(result.id, stored.id);
    // The information brought by the second save is not stored either, so no record is left
    // without a term.
    EXPECT_EQ(db().collection<TermInformation>().count(), 1);
    EXPECT_EQ(db().collection<WordIsar>().count(), 1);

    // The same sense in another user's course is a new term.
    WordIsar other = again;
    other.userId = "u2";
    EXPECT_NE(run(repo.saveTermWithInformation(other)).id, stored.id);
}

TEST_F(WordsRepositoryTest, SenseIdForTextAndListMembers) {
    WordsRepository repo;
    TermInformation info;
    info.text = "run";
    WordIsar a = term("u1", "run");
    a.remoteSenseId = 5;
    a.information = info;
    WordIsar b = a;
    // Both copies carry sense 5, so the text still has one answer, and the lookup trims the spaces
    // around it.
    run(repo.saveList({a, b}));
    const auto courseId = courses().front().id;
    EXPECT_EQ(run(repo.remoteSenseIdForText(courseId, "  run ")), 5);
    b = a;
    b.remoteSenseId = 6;
    run(repo.saveList({b}));
    // With senses 5 and 6 under one text the answer is ambiguous, and the lookup gives none rather
    // than picking one.
    EXPECT_FALSE(run(repo.remoteSenseIdForText(courseId, "run")).has_value());
    EXPECT_FALSE(run(repo.remoteSenseIdForText(courseId, "  ")).has_value());
    // A list id that is not stored gives an empty result, not an error.
    EXPECT_TRUE(run(repo.getWordsByWordListId(12345)).empty());
}

}  // namespace
}  // namespace tavirol::test
