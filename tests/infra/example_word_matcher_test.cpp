// Finding a term in an example sentence: ranges in UTF-16 units of the example as given.
#include "shared/utils/example_word_matcher.h"
#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::s;

// The marked parts of the example, for readable failures.
std::vector<QString> marked(const QString& example, const std::vector<TextRange>& ranges) {
    std::vector<QString> out;
    for (const auto& r : ranges) out.push_back(example.mid(r.start, r.end - r.start));
    return out;
}

TEST(ExampleWordMatcherTest, FindsTermsInExamples) {
    struct Case {
        const char* example;
        const char* term;
        std::vector<const char*> found;
    };
    const std::vector<Case> cases{
        {"She Looked Up To her brother.", "look up to", {"Looked Up To"}},
        {"Please take off your shoes.", "take off (clothes)", {"take off"}},
        {"Please take your shoes off.", "take [sth] off", {"take"}},  // words of 4+ units alone
        {"Wir haben einen Hund und der Hund bellt.", "der Hund", {"der Hund"}},
        {"Ein Hund bellt.", "der Hund", {"Hund"}},
        {"The dogs are barking.", "dog", {"dogs"}},
        {"I like the colour and the color.", "colour/color", {"colour", "color"}},
        {"I like cats", "dogs/cats", {"cats"}},
        {"昨日本を読みました。", "読みます", {"読みま"}},
        {"猫が好きです", "猫", {"猫"}},
        {"ne pas", "n\u00e9", {}},                             // a precomposed letter is not decomposed
        {"Ne\u0301 ici", "ne", {"Ne\u0301"}},
        {"Cafe\u0301 au lait", "cafe", {"Cafe\u0301"}},        // separate marks are dropped, the range covers them
        {"Ärger im Büro", "ärger", {"Ärger"}},
        {"ein großer Hund", "der große Hund", {"großer Hund"}},  // article dropped, close form
        {"a an the", "the", {"the"}},
        {"nothing here", "   ", {}},
        {"... --- !!!", "word", {}},
        {"والكتاب جديد", "كتاب", {"والكتاب"}},               // attached prefix
        {"I'll get to the bottom of it", "to get to the bottom of", {"get to the bottom of"}},
        {"this is 𝒜 test for 𝒜", "test", {"test"}},           // surrogate pairs before the word
        {"He ran to the doors; the door", "door", {"door"}},     // close forms only when nothing is exact
        {"He ran to the doors", "door", {"doors"}},
    };
    for (const auto& c : cases) {
        const QString example = s(c.example);
        std::vector<QString> expected;
        for (const char* f : c.found) expected.push_back(s(f));
        EXPECT_EQ(marked(example, ExampleWordMatcher::find(example, s(c.term))), expected)
            << c.example << " / " << c.term;
    }
}

TEST(ExampleWordMatcherTest, RangesCountUtf16UnitsAndNeverOverlap) {
    const QString example = s("𝒜𝒜 Straße straße");
    const auto ranges = ExampleWordMatcher::find(example, s("STRASSE"));
    // "ß" does not fold to "ss": only lower-casing, so neither is found exactly, and the
    // close form needs a shared prefix of 5 ("stras" vs "straß").
    EXPECT_TRUE(ranges.empty());
    const auto found = ExampleWordMatcher::find(example, s("straße"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (TextRange{5, 11}));
    EXPECT_EQ(found[1], (TextRange{12, 18}));
}

TEST(ExampleWordMatcherTest, MergeJoinsTouchingAndOverlappingRanges) {
    using R = TextRange;
    EXPECT_EQ(ExampleWordMatcher::merge({{3, 5}, {0, 3}}), (std::vector<R>{{0, 5}}));
    EXPECT_EQ(ExampleWordMatcher::merge({{4, 5}, {0, 3}}), (std::vector<R>{{0, 3}, {4, 5}}));
    EXPECT_EQ(ExampleWordMatcher::merge({{0, 10}, {2, 4}, {9, 12}}), (std::vector<R>{{0, 12}}));
    EXPECT_TRUE(ExampleWordMatcher::merge({}).empty());
}

}  // namespace
}  // namespace tavirol
