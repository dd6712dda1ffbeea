// The deck rules: names, merging a picker's result, the words of a shared list, and the
// toast of each sharing failure.
#include "features/shared_list/deck_rules.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Only the id matters to these rules; the text is made from it so that no two terms look alike.
WordIsar term(std::int64_t id) {
    WordIsar t;
    t.id = id;
    t.text = QStringLiteral("t") + QString::number(id);
    return t;
}

std::vector<std::int64_t> ids(const std::vector<WordIsar>& terms) {
    std::vector<std::int64_t> out;
    for (const auto& t : terms) out.push_back(t.id);
    return out;
}

// A name is trimmed first and then measured in code points, with 25 as the limit. Reserved and
// taken names are compared without regard to case or outer spaces.
TEST(DeckRulesTest, NameProblems) {
    // The two strings rule out other ways of counting. By visible characters the 13 flags would
    // pass, and by QString's own size the 25 code points would be refused as 50.
    QString flags;
    for (int i = 0; i < 13; ++i) flags += QString::fromUtf8("\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7");  // 13 flags, 26 code points
    QString astral;
    for (int i = 0; i < 25; ++i) astral += QString::fromUtf8("\xF0\x9F\x98\x80");  // 25 code points, 50 code units
    // The rows sit on both sides of each limit: 25 letters pass and 26 do not, and outer spaces
    // are not counted. "Fruits" next to "fruit" shows that only whole names clash.
    const struct {
        QString name;
        QStringList others;
        std::optional<DeckNameProblem> problem;
    } cases[] = {
        {"   ", {}, DeckNameProblem::empty},
        {QString(25, 'a'), {}, std::nullopt},
        {QString(26, 'a'), {}, DeckNameProblem::tooLong},
        {"  " + QString(25, 'a') + "  ", {}, std::nullopt},
        {flags, {}, DeckNameProblem::tooLong},
        {astral, {}, std::nullopt},
        {"  favorites ", {}, DeckNameProblem::reserved},
        {"ALL WORDS", {}, DeckNameProblem::reserved},
        {"Story words 2", {}, std::nullopt},
        {"Fruit", {" fruit  ", "Veg"}, DeckNameProblem::taken},
        {"Fruits", {"fruit"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(deckNameProblem(c.name, c.others), c.problem) << c.name.toStdString();

    // The limit appears twice, as the text's argument and as the number that picks its plural
    // form.
    EXPECT_EQ(deckNameErrorKey(DeckNameProblem::tooLong), (DeckText{"shared_list.new.name_too_long", {"25"}, 25}));
    EXPECT_EQ(deckNameErrorKey(DeckNameProblem::reserved)->key, "shared_list.new.name_reserved");
    EXPECT_EQ(deckNameErrorKey(DeckNameProblem::taken)->key, "shared_list.new.name_taken");
    EXPECT_EQ(deckNameErrorKey(DeckNameProblem::empty)->key, "shared_list.new.name_empty");
    EXPECT_FALSE(deckNameErrorKey(std::nullopt));
}

// A current word goes only if the picker showed it and it was not picked. The others keep their
// places, and new words follow in the order they were picked, once each.
TEST(DeckRulesTest, MergePickedKeepsWhatThePickerDidNotShow) {
    // In the first row, 1 was shown but not picked and goes, 2 was picked and stays, 3 was never
    // shown and stays, and 4 is new and goes last.
    const struct {
        const char* what;
        std::vector<std::int64_t> current;
        QSet<std::int64_t> shown;
        std::vector<std::int64_t> picked;
        std::vector<std::int64_t> merged;
    } cases[] = {
        {"unpicked shown ones go, new ones follow", {1, 2, 3}, {1, 2}, {2, 4}, {2, 3, 4}},
        {"nothing shown", {1, 2}, {}, {}, {1, 2}},
        {"picked twice counts once", {}, {5}, {5, 5, 6}, {5, 6}},
        {"picked order for new ones", {1}, {1, 7, 8}, {8, 7, 1}, {1, 8, 7}},
    };
    for (const auto& c : cases) {
        std::vector<WordIsar> current, picked;
        for (auto id : c.current) current.push_back(term(id));
        for (auto id : c.picked) picked.push_back(term(id));
        EXPECT_EQ(ids(mergePicked(current, c.shown, picked)), c.merged) << c.what;
    }

    WordIsar loaded = term(2);
    loaded.translation = QStringLiteral("loaded");
    // The second list decides which words come out and in what order; the first only lends its
    // loaded versions. So 9 is dropped, 3 passes as it is and 2 brings its translation.
    const auto details = withLoadedDetails({loaded, term(9)}, {term(3), term(2)});
    EXPECT_EQ(ids(details), (std::vector<std::int64_t>{3, 2}));
    EXPECT_EQ(details[1].translation, "loaded");
}

// The result holds positions in the given list and not words, so they also fit the parallel list
// that says which words the user has.
TEST(DeckRulesTest, SharedListWordsAreFilteredSearchedAndOrdered) {
    const std::vector<SharedListWord> words{
        {"pear", "Birne", {}}, {"Apple", "Apfel", {}}, {"plum", "Pflaume", {}}, {"banana", "BANANE", {}}};
    const std::vector<bool> have{true, false, false, false};
    // The search looks at words and meanings: "pf" is found only in Apfel and Pflaume. "p" would
    // also match pear, but the user has that one, so showing only the fresh words leaves 1 and 2.
    const struct {
        DeckWordOrder order;
        QString search;
        DeckWordsShowing showing;
        std::vector<int> indexes;
    } cases[] = {
        {DeckWordOrder::deck, "", DeckWordsShowing::all, {0, 1, 2, 3}},
        {DeckWordOrder::newest, "", DeckWordsShowing::all, {3, 2, 1, 0}},
        {DeckWordOrder::alphabet, "", DeckWordsShowing::all, {1, 3, 0, 2}},
        {DeckWordOrder::alphabetDesc, "", DeckWordsShowing::all, {2, 0, 3, 1}},
        {DeckWordOrder::deck, "", DeckWordsShowing::have, {0}},
        {DeckWordOrder::deck, "  BANAN ", DeckWordsShowing::fresh, {3}},
        {DeckWordOrder::deck, "pf", DeckWordsShowing::fresh, {1, 2}},
        {DeckWordOrder::deck, "p", DeckWordsShowing::fresh, {1, 2}},
        {DeckWordOrder::deck, "zzz", DeckWordsShowing::all, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deckWordIndexes(words, have, c.order, c.search, c.showing), c.indexes) << c.search.toStdString();
}

// The known failures each have a text of their own. Anything else, even a thrown number that is no
// exception class, ends in the general error, and only there is the flag true.
TEST(DeckRulesTest, EachSharingFailureHasItsToast) {
    const struct {
        // An exception_ptr can hold a thrown value of any type, which lets unrelated errors and
        // the plain 42 share one table.
        std::exception_ptr error;
        DeckShareToast toast;
    } cases[] = {
        {std::make_exception_ptr(DeckPublicRefused(PublicRefusal::notAllowed)), {"shared_list.refused.not_allowed", false}},
        {std::make_exception_ptr(DeckPublicRefused(PublicRefusal::paused)), {"shared_list.refused.paused", false}},
        {std::make_exception_ptr(DeckPublicRefused(PublicRefusal::checkUnavailable)),
         {"shared_list.refused.check_unavailable", false}},
        {std::make_exception_ptr(SharedListsPaused()), {"shared_list.share.paused", false}},
        {std::make_exception_ptr(SharedListNotFound()), {"shared_list.share.not_synced", false}},
        {std::make_exception_ptr(AppError("The new deck was not saved")), {"shared_list.share.error", true}},
        {std::make_exception_ptr(42), {"shared_list.share.error", true}},
    };
    for (const auto& c : cases) EXPECT_EQ(deckShareErrorToast(c.error), c.toast) << c.toast.key.toStdString();
}

}  // namespace
}  // namespace tavirol::test
