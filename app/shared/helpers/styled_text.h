#pragma once
// Styled text from plain strings, as spans that a view draws:
// - InlineFormattedTextParser: the light markup of translated texts, **bold**, _italic_ and
//   [[marked]] (marked parts take the primary style when the caller gives one). Markup does
//   not nest; an unmatched marker stays as written.
// - StyledTextHelper: an audio story's text, the learner's terms (in double asterisks)
//   highlighted, the sentence being spoken as "current", every word tappable.
// - TextHighlight: an example sentence whose term (and every word overlapping it) is bold;
//   the other words are underlined and can be long-pressed.
// The patterns follow ECMAScript's rules: word boundaries are ASCII, letters are Unicode.
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

namespace InlineFormattedTextParser {

enum class SpanStyle { inherit, bold, italic, primary, base };

struct Span {
    QString text;
    SpanStyle style = SpanStyle::inherit;
    bool operator==(const Span&) const = default;
};

// `hasPrimaryStyle`: whether marked parts get the primary style (else the base style).
std::vector<Span> parse(const QString& text, bool hasPrimaryStyle = false);

}  // namespace InlineFormattedTextParser

namespace StyledTextHelper {

enum class Look { plain, highlight, current };

struct Span {
    QString text;          // as shown (a tappable word carries its trailing space)
    Look look = Look::plain;
    bool tappable = false;
    bool highlighted = false;  // inside double asterisks
    QString word;          // what a long press looks up: the word without special characters
    bool operator==(const Span&) const = default;
};

QString removeHighlightSymbols(const QString& text);
// The word without . , ! ? ¡ ¿ : ; " « ».
QString withoutSpecialCharacters(const QString& word);
std::vector<Span> highlightText(const QString& text, const std::optional<QString>& currentSegment);

}  // namespace StyledTextHelper

namespace TextHighlight {

using Range = std::pair<qsizetype, qsizetype>;  // [start, end)

enum class Look { plain, bold, underlined };

struct Span {
    QString text;
    Look look = Look::plain;
    bool operator==(const Span&) const = default;
};

// The words of a sentence by the example-word pattern, as ranges.
std::vector<Range> words(const QString& sentence);
// Sorted, overlapping or touching ranges joined.
std::vector<Range> merge(std::vector<Range> ranges);
// The spans of a sentence given the ranges where the term occurs.
std::vector<Span> spans(const QString& sentence, const std::vector<Range>& termRanges);

}  // namespace TextHighlight

}  // namespace tavirol
