/*
 * Checks on a database when deleting terms also deletes the details record they link to. SetUp
 * leaves two terms of one user linked to the same record. The tests delete them one after the
 * other or together, then compare the outcome's counts with what the collections still hold. The
 * record must outlive the first term and go with the last.
 */
#include "repository_test_base.h"
#include "shared/repositories/term_deletion.h"
#include "shared/repositories/words_repository.h"

namespace tavirol::test {
namespace {

// Terms imported twice with the same text and translation show one details record.
class TermDeletionTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        WordIsar first = WordIsar::create("u1", {.text = "cat"});
        TermInformation details;
        details.text = "cat";
        details.translation = "gato";
        details.language = "en-US";
        details.translationLanguage = "es-ES";
        first.information = details;
        firstId = run(WordsRepository().saveList({first})).front();
        recordId = *terms().linkedId(firstId, "information");
        // The second term is put directly and linked by hand, so the sharing doesn't depend on how
        // saveList treats equal texts. The link needs the id that put returns, hence the order
        // inside the transaction.
        WordIsar second = WordIsar::create("u1", {.text = "cat"});
        db().writeTxn([&] {
            secondId = terms().put(second);
            terms().setLink(secondId, "information", recordId);
        });
    }

    isar::Collection<WordIsar> terms() { return db().collection<WordIsar>(); }
    TermDeletion::Outcome remove(const std::vector<std::int64_t>& ids) {
        // The whole deletion runs in one write transaction, and the outcome is handed out through
        // it.
        return db().writeTxn([&] { return TermDeletion::deleteTerms(db(), ids, true); });
    }

    std::int64_t firstId = 0;
    std::int64_t secondId = 0;
    std::int64_t recordId = 0;
};

TEST_F(TermDeletionTest, SharedDetailsStayWhileAnyTermShowsThem) {
    const auto outcome = remove({firstId});
    EXPECT_EQ(outcome.deletedTermIds, std::vector<std::int64_t>{firstId});
    EXPECT_EQ(outcome.deletedInformation, 0);
    EXPECT_FALSE(terms().get(firstId).has_value());
    // Deleting the first term must leave the other term's link as it was.
    EXPECT_EQ(terms().linkedId(secondId, "information"), std::optional<std::int64_t>(recordId));
    const auto record = db().collection<TermInformation>().get(recordId);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->text, "cat");
    EXPECT_EQ(record->translation, "gato");

    // The record goes with the last term that shows it.
    EXPECT_EQ(remove({secondId}).deletedInformation, 1);
    EXPECT_FALSE(db().collection<TermInformation>().get(recordId).has_value());
}

TEST_F(TermDeletionTest, SharedDetailsGoWhenBothTermsAreDeleted) {
    // Both ids go in one call, in the reverse of the order they were stored. The shared record is
    // counted once, not once per term.
    const auto outcome = remove({secondId, firstId});
    EXPECT_EQ(outcome.deletedTermIds.size(), 2U);
    EXPECT_EQ(outcome.deletedInformation, 1);
    EXPECT_FALSE(db().collection<TermInformation>().get(recordId).has_value());
}

}  // namespace
}  // namespace tavirol::test
