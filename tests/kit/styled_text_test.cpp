// Styled text: the inline markup, the story text and the example sentence's words.
#include "shared/helpers/styled_text.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Splits fixed strings with three helpers and compares the results as ordered lists, so a missing,
// extra or moved piece fails just as a wrong style does. The inline parser gives styled spans, the
// story helper gives words with a look and a tappable flag, and the sentence helper gives index
// ranges that are then turned into looks. The tests share no state, so each can run alone.
TEST(InlineFormattedTextParserTest, MarkupBecomesStyledSpans) {
    using namespace InlineFormattedTextParser;
    using S = SpanStyle;
    struct Case {
        const char* text;
        // Decides the style of a [[...]] span: with true "3 days" comes out as S::primary, with
        // false "marked" comes out as S::base.
        bool primary;
        std::vector<Span> expected;
    } cases[] = {
        {"a * b * c", false, {{"a * b * c"}}},
        {"empty ****  pair", false, {{"empty ****  pair"}}},
        {"You learned **12 words** in [[3 days]]!", true,
         {{"You learned "}, {"12 words", S::bold}, {" in "}, {"3 days", S::primary}, {"!"}}},
        {"[[marked]] _slanted_", false, {{"marked", S::base}, {" "}, {"slanted", S::italic}}},
        {"**bold _not nested_**", false, {{"bold _not nested_", S::bold}}},
        {"**open only", false, {{"**open only"}}},
        {"", false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(QString::fromUtf8(c.text), c.primary), c.expected) << c.text;
}

TEST(StyledTextHelperTest, TermsStandOutAndThePunctuationAfterThemIsNotTappable) {
    using namespace StyledTextHelper;
    const auto spans = highlightText(QStringLiteral("I saw a **#cat**, then left?"), std::nullopt);
    // The last field is the bare word: "left? " keeps its question mark on screen while its word
    // is "left", and the term loses its #. The comma after the marked term becomes a span of its
    // own without a word.
    const std::vector<Span> expected{
        {"I ", Look::plain, true, false, "I"},
        {"saw ", Look::plain, true, false, "saw"},
        {"a ", Look::plain, true, false, "a"},
        {"cat ", Look::highlight, true, true, "cat"},
        {",", Look::plain, false, false, {}},
        {"then ", Look::plain, true, false, "then"},
        {"left? ", Look::plain, true, false, "left"},
    };
    EXPECT_EQ(spans, expected);
}

TEST(StyledTextHelperTest, TheSpokenSegmentIsCurrentAndInvertedMarksStandAlone) {
    using namespace StyledTextHelper;
    // The segment is given with its ** marks, just as it stands in the text. Inside it the marked
    // "tal" stays highlighted instead of turning current.
    const auto spans = highlightText(QStringLiteral("Hola. ¿ Qué **tal**? Adiós."), QStringLiteral("¿ Qué **tal**?"));
    std::vector<std::pair<QString, Look>> got;
    for (const auto& s : spans) got.push_back({s.text, s.look});
    const std::vector<std::pair<QString, Look>> expected{
        {"Hola. ", Look::plain}, {"¿", Look::current}, {"Qué ", Look::current}, {"tal ", Look::highlight},
        {"?", Look::current},    {"Adiós. ", Look::plain},
    };
    EXPECT_EQ(got, expected);
    // Index 4 is the "?" after the term: being part of the spoken segment does not make it
    // tappable.
    EXPECT_EQ(spans[4].tappable, false);
    EXPECT_EQ(withoutSpecialCharacters(QStringLiteral("«¿Qué?»")), QStringLiteral("Qué"));
}

TEST(TextHighlightTest, WordsFollowAsciiBoundariesAndUnicodeLetters) {
    auto texts = [](const QString& s) {
        QStringList out;
        // A range excludes its end, so b - a is the length of the word.
        for (const auto& [a, b] : TextHighlight::words(s)) out << s.mid(a, b - a);
        return out;
    };
    EXPECT_EQ(texts(QStringLiteral("I can't go, well-known.")), (QStringList{"I", "can't", "go", "well-known"}));
    // after a comma or full stop without a space: no word
    EXPECT_EQ(texts(QStringLiteral("one,two.three")), QStringList{"one"});
    // a word that begins with a non-ASCII letter is taken from its first ASCII letter on
    EXPECT_EQ(texts(QStringLiteral("Él está")), (QStringList{"l", "est\u00e1"}));
    // an inverted mark counts only after a word character (the boundary is before it)
    EXPECT_EQ(texts(QStringLiteral("¿Vienes? ¡Sí!")), (QStringList{"Vienes", "S\u00ed"}));
    EXPECT_EQ(texts(QStringLiteral("a¿Qué")), (QStringList{"a", "¿Qu\u00e9"}));
}

TEST(TextHighlightTest, TheTermAndWordsAroundItAreBoldTheOthersUnderlined) {
    using TextHighlight::Look;
    const QString sentence = QStringLiteral("She walked home, Él walks.");
    // the matcher found "walk" inside "walked"
    const auto spans = TextHighlight::spans(sentence, {{4, 8}});
    std::vector<std::pair<QString, Look>> got;
    for (const auto& s : spans) got.push_back({s.text, s.look});
    // The range {4, 8} covers just "walk", and the bold span grows to the whole "walked". "walks"
    // holds the same letters but no range was given for it, so it is underlined.
    const std::vector<std::pair<QString, Look>> expected{
        {"She", Look::underlined}, {" ", Look::plain}, {"walked", Look::bold}, {" ", Look::plain},
        {"home", Look::underlined}, {", \u00c9", Look::plain}, {"l", Look::underlined}, {" ", Look::plain},
        {"walks", Look::underlined}, {".", Look::plain},
    };
    EXPECT_EQ(got, expected);
    // The input is unsorted. {0, 2} and {2, 4} touch and become {0, 4}, {5, 8} and {7, 9} overlap
    // and become {5, 9}, and the gap between 4 and 5 keeps the two results apart.
    EXPECT_EQ(TextHighlight::merge({{5, 8}, {0, 2}, {2, 4}, {7, 9}}), (std::vector<TextHighlight::Range>{{0, 4}, {5, 9}}));
}

}  // namespace
}  // namespace tavirol
