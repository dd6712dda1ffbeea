/*
 * Exercises the repository of term details on a database: saving a record marks the terms linked
 * to it for sync, cleanup removes records without a term, and records are found and deleted by
 * language. The terms come from termShowing, which saves through WordsRepository and then wipes
 * the sync marks, so marks seen later come from the step under test.
 */
#include "repository_test_base.h"
#include "shared/repositories/term_information_repository.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/words_sync/words_sync_repository.h"

namespace tavirol::test {
namespace {

class TermInformationRepositoryTest : public RepositoryTest {
protected:
    static TermInformation info(const QString& text, const QString& translation = "t", const QString& lang = "en-US",
                                const QString& translationLang = "es-ES") {
        TermInformation i;
        i.text = text;
        i.translation = translation;
        i.language = lang;
        i.translationLanguage = translationLang;
        return i;
    }
    // Stores a term showing `information`; gives the stored term.
    WordIsar termShowing(const TermInformation& information) {
        WordIsar w = WordIsar::create("u1", {.text = information.text});
        w.information = information;
        const auto id = run(WordsRepository().saveList({w})).front();
        // The stored row is read back by its id, so the put below changes that row and the tests
        // get a term whose id they can use.
        auto stored = *db().collection<WordIsar>().get(id);
        // Clear the marks so that a later save's marks can be seen.
        stored.syncPending = false;
        stored.syncContentChangedAt.reset();
        // Tests follow the term's link after this put, so writing the term again must leave the
        // link in place.
        db().writeTxn([&] { db().collection<WordIsar>().put(stored); });
        return stored;
    }
};

TEST_F(TermInformationRepositoryTest, SavingInformationMarksTheTermsShowingIt) {
    TermInformationRepository repo;
    const WordIsar shown = termShowing(info("cat"));
    const auto informationId = *db().collection<WordIsar>().linkedId(shown.id, "information");
    int events = 0;
    QObject::connect(&localChangesPod(), &LocalChanges::changed, [&] { ++events; });
    // Moving the clock on separates the time of the coming save from any time recorded while the
    // term was being stored.
    clock->advanceSeconds(10);

    auto updated = *run(repo.getById(informationId));
    updated.example = "The cat sleeps.";
    // Getting the same id back shows that the record was updated in place and the term's link
    // still leads to it.
    EXPECT_EQ(run(repo.save(updated)), informationId);
    const auto term = *db().collection<WordIsar>().get(shown.id);
    EXPECT_TRUE(term.syncPending);
    EXPECT_FALSE(term.syncRejected);
    EXPECT_EQ(term.syncChangedAt, clock->now());
    // termShowing emptied this field, so the time can only come from the save of the details.
    EXPECT_EQ(term.syncContentChangedAt, clock->now());
    EXPECT_EQ(events, 1);

    // A record no term shows marks nothing and still signals.
    run(repo.save(info("lonely")));
    EXPECT_EQ(events, 2);
}

TEST_F(TermInformationRepositoryTest, CleanupRemovesOnlyRecordsNoTermShows) {
    TermInformationRepository repo;
    const WordIsar a = termShowing(info("shared"));
    const auto sharedId = *db().collection<WordIsar>().linkedId(a.id, "information");
    // The second term belongs to another user: a record counts as shown whoever owns the term.
    WordIsar b = WordIsar::create("u2");
    db().writeTxn([&] {
        db().collection<WordIsar>().put(b);
        db().collection<WordIsar>().setLink(b.id, "information", sharedId);
    });
    const WordIsar only = termShowing(info("only"));
    const auto onlyId = *db().collection<WordIsar>().linkedId(only.id, "information");
    run(repo.save(info("orphan")));

    // Three records exist here (shared, only and orphan), and orphan is the one without a term.
    EXPECT_EQ(run(repo.cleanupOrphanedTermInformation()), 1);
    // Removing a term straight from the collection leaves its details record behind, which is how
    // the next two cleanups get their cases.
    db().writeTxn([&] { db().collection<WordIsar>().remove(a.id); });
    EXPECT_EQ(run(repo.cleanupOrphanedTermInformation()), 0);  // b still shows it
    db().writeTxn([&] { db().collection<WordIsar>().remove(only.id); });
    EXPECT_EQ(run(repo.cleanupOrphanedTermInformation()), 1);
    EXPECT_TRUE(run(repo.getById(sharedId)).has_value());
    EXPECT_FALSE(run(repo.getById(onlyId)).has_value());
}

TEST_F(TermInformationRepositoryTest, SuitableRecordsAndDeletingOnePair) {
    TermInformationRepository repo;
    run(repo.save(info("cat", "gato")));
    run(repo.save(info("cat", "felino")));
    run(repo.save(info("gato", "cat", "es-ES", "en-US")));
    // The third record holds "cat" as its translation, not its text, so two match. Giving the
    // translation "gato" as well narrows them to one.
    EXPECT_EQ(run(repo.getSuitableInformation("en-US", "cat", std::nullopt)).size(), 2u);
    EXPECT_EQ(run(repo.getSuitableInformation("en-US", "cat", QStringLiteral("gato"))).size(), 1u);
    // The direction of the pair counts: the two English to Spanish records go, and the Spanish to
    // English one stays.
    run(repo.deleteTerms("en-US", "es-ES"));
    const auto left = run(repo.getAll());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].language, "es-ES");
}

}  // namespace
}  // namespace tavirol::test
