// Explore words outside the deck: their keys, the fixed steps of details requests and the
// card content built from the display choices.
#include "features/explore/explore_word.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Sense ids run from 1 to n without gaps, so an id also tells a word's place in the list. That is
// why the third request of 250 words has to begin with 201.
std::vector<ExploreCollectionWordViewData> senses(int n) {
    std::vector<ExploreCollectionWordViewData> out;
    for (int i = 0; i < n; ++i) {
        ExploreCollectionWordViewData w;
        w.senseId = i + 1;
        out.push_back(w);
    }
    return out;
}

TEST(ExploreWordTest, DetailsRequestsComeInFixedStepsOfAHundred) {
    const LanguagePair pair = LanguagePair::defaultPair();
    // `sizes` lists the expected number of senses per request, in order. Without the partial step
    // the 50 words left over from 250 are not requested; with it they form a last request of 50.
    // Exactly 100 words fill one step, so the flag adds no empty request, and 0 words give no
    // request at all.
    const struct {
        int words;
        bool partial;
        std::vector<std::size_t> sizes;
    } cases[] = {{250, false, {100, 100}}, {250, true, {100, 100, 50}}, {100, false, {100}}, {100, true, {100}}, {0, true, {}}};
    for (const auto& c : cases) {
        const auto requests = exploreWordDetailsRequests(senses(c.words), c.partial, pair);
        std::vector<std::size_t> sizes;
        for (const auto& r : requests) sizes.push_back(r.senseIds.size());
        EXPECT_EQ(sizes, c.sizes) << c.words << (c.partial ? " with" : " without") << " the partial step";
    }
    const auto again = exploreWordDetailsRequests(senses(250), true, pair);
    EXPECT_EQ(again[2].senseIds.front(), 201);
    // Requests compare by value: two built separately from the same senses are equal. A request
    // also never sorts before itself, which a strict ordering requires.
    EXPECT_EQ(again, exploreWordDetailsRequests(senses(250), true, pair));
    EXPECT_FALSE(again[0] < again[0]);

    ExploreCollectionWordViewData w;
    w.senseId = 42;
    w.lexicalCategory = TermLexicalCategory::noun;
    EXPECT_EQ(w.key(), QStringLiteral("sense_42_") + TermLexicalCategories::backendCode(TermLexicalCategory::noun));
}

TEST(ExploreWordTest, CardContentFollowsTheDisplayChoices) {
    const LanguagePair pair = LanguagePair::defaultPair();
    ExploreCollectionWordViewData give;
    give.senseId = 1;
    give.text = QStringLiteral("give");
    give.postfix = QStringLiteral("up");
    give.translation = QStringLiteral("rendirse");
    give.definition = QStringLiteral("own definition");
    WordListPreferences shown;
    // A toggled detail takes the opposite of its default, so this set turns both on, while the set
    // further down turns the word off.
    shown.toggledCardDetails = {WordCardDetail::definition, WordCardDetail::example};  // both hidden by default
    const WordCardContent phrasal = exploreWordCardContent(give, shown, nullptr, pair);
    EXPECT_EQ(phrasal.text, "give up");
    // A postfix is joined to the text with one space, and such a card gets no speech locale. Once
    // the postfix is cleared below, the same word has one.
    EXPECT_EQ(phrasal.speechLocale, std::nullopt);

    TermInformation info;
    info.definition = QStringLiteral("  dictionary definition ");
    give.postfix.clear();
    const WordCardContent plain = exploreWordCardContent(give, shown, &info, pair);
    EXPECT_EQ(plain.text, "give");
    EXPECT_TRUE(plain.speechLocale.has_value());
    EXPECT_EQ(plain.highlightedWord, "give");
    // The definition from the details wins over "own definition" on the word, and its outer blanks
    // are trimmed.
    EXPECT_EQ(plain.definition, "dictionary definition");

    // Translations off and the word hidden: the term still heads.
    WordListPreferences hidden;
    hidden.showTranslations = false;
    hidden.toggledCardDetails = {WordCardDetail::word};  // shown by default
    const WordCardContent headed = exploreWordCardContent(give, hidden, nullptr, pair);
    EXPECT_EQ(headed.headingMode, TermViewHeadingMode::term);
    // The word still carries "rendirse"; the content leaves it empty because translations are off.
    EXPECT_EQ(headed.translation, "");
}

}  // namespace
}  // namespace tavirol::test
