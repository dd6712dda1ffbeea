/*
 * Cuts plain strings into styled spans in three independent ways, each moving a cursor over the
 * text already handled. The inline parser and TextHighlight::spans keep the text between matches
 * as it is, while StyledTextHelper rebuilds it word by word with its own blanks. In TextHighlight,
 * words() finds the words, merge() joins the bold ranges, and splitGap() relies on that sorted,
 * disjoint result.
 */
#include "shared/helpers/styled_text.h"

#include <QRegularExpression>
#include <algorithm>

namespace tavirol {

namespace InlineFormattedTextParser {

// "a **b** c" gives "a " inherited, "b" bold and " c" inherited. Empty text gives no spans.
std::vector<Span> parse(const QString& text, bool hasPrimaryStyle) {
    // Each class excludes its own closing character and needs at least one other, so "****" is no
    // match and stays in the plain text.
    static const QRegularExpression markup(QStringLiteral("(\\*\\*[^*]+\\*\\*|_[^_]+_|\\[\\[[^\\]]+\\]\\])"));
    std::vector<Span> out;
    qsizetype cursor = 0;
    for (auto it = markup.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > cursor) out.push_back({text.mid(cursor, m.capturedStart() - cursor)});
        const QString found = m.captured(0);
        if (found.startsWith(QStringLiteral("**"))) out.push_back({found.mid(2, found.size() - 4), SpanStyle::bold});
        else if (found.startsWith(QLatin1Char('_'))) out.push_back({found.mid(1, found.size() - 2), SpanStyle::italic});
        else out.push_back({found.mid(2, found.size() - 4), hasPrimaryStyle ? SpanStyle::primary : SpanStyle::base});
        cursor = m.capturedEnd();
    }
    if (cursor < text.size()) out.push_back({text.mid(cursor)});
    return out;
}

}  // namespace InlineFormattedTextParser

namespace StyledTextHelper {

QString removeHighlightSymbols(const QString& text) { return QString(text).remove(QLatin1Char('#')); }

QString withoutSpecialCharacters(const QString& word) {
    static const QRegularExpression special(QStringLiteral("[.,!?¡¿:;\"«»]"));
    return QString(word).remove(special);
}

namespace {

// Empty parts are skipped, so runs of blanks shrink to the one blank each word carries. A lone ¡
// or ¿ gets none, to stay attached to the highlighted word after it; its lookup word is empty.
void tappableWords(const QString& piece, Look look, bool highlighted, std::vector<Span>& out) {
    for (const QString& w : piece.split(QLatin1Char(' '))) {
        if (w.isEmpty()) continue;
        const bool alone = w == QStringLiteral("¡") || w == QStringLiteral("¿");
        out.push_back({alone ? w : w + QLatin1Char(' '), look, true, highlighted, withoutSpecialCharacters(w)});
    }
}

void process(const QString& text, Look highlight, Look other, std::vector<Span>& out) {
    static const QRegularExpression wrapped(QStringLiteral("\\*\\*(.*?)\\*\\*"));
    qsizetype cursor = 0;
    for (auto it = wrapped.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() < cursor) continue;  // overlapped by the character taken after a match
        tappableWords(text.mid(cursor, m.capturedStart() - cursor), other, false, out);
        tappableWords(m.captured(1), highlight, true, out);
        if (m.capturedEnd() < text.size()) {
            // The character right after a match is emitted as it is and cannot be tapped. The
            // cursor steps past it, so it does not reach the word splitting.
            out.push_back({text.mid(m.capturedEnd(), 1), other, false, false, {}});
            cursor = m.capturedEnd() + 1;
        } else {
            cursor = m.capturedEnd();
        }
    }
    tappableWords(text.mid(cursor), other, false, out);
}

}  // namespace

// The segment is searched for after '#' is removed from the text, so it must come without that
// sign but with any asterisks the text has.
std::vector<Span> highlightText(const QString& raw, const std::optional<QString>& segment) {
    const QString text = removeHighlightSymbols(raw);
    std::vector<Span> out;
    // Splitting on an empty separator would cut the text at every character, so this case treats
    // the whole text as not being spoken.
    if (!segment || segment->isEmpty()) {
        process(text, Look::highlight, Look::plain, out);
        return out;
    }
    // The segment is put back between each two parts, so every occurrence is marked current.
    // Without one there is a single part, all of it plain outside the asterisks.
    const QStringList parts = text.split(*segment);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) process(*segment, Look::highlight, Look::current, out);
        process(parts[i], Look::highlight, Look::plain, out);
    }
    return out;
}

}  // namespace StyledTextHelper

namespace TextHighlight {

// The lookbehind leaves out a word that directly follows . , ! or ?: "yes,no" gives only [0, 3).
std::vector<Range> words(const QString& sentence) {
    // No Unicode word mode: \b is ASCII, as in ECMAScript, while \p{L} and \p{M} are Unicode.
    static const QRegularExpression word(
        QStringLiteral("(?<![.,!?])\\b[\\p{L}\\p{M}'\\-]+|\\b[¿¡][\\p{L}\\p{M}'\\-]+"));
    std::vector<Range> out;
    for (auto it = word.globalMatch(sentence); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.capturedStart(), m.capturedEnd()});
    }
    return out;
}

std::vector<Range> merge(std::vector<Range> ranges) {
    // Sorting by start means each range needs comparing only with the last one kept.
    std::sort(ranges.begin(), ranges.end());
    std::vector<Range> out;
    for (const Range& r : ranges) {
        // The maximum keeps an enclosing range whole: [0, 9) and [2, 4) stay [0, 9).
        if (!out.empty() && r.first <= out.back().second) out.back().second = std::max(out.back().second, r.second);
        else out.push_back(r);
    }
    return out;
}

namespace {
// Half-open ranges that only touch, such as [0, 3) and [3, 5), do not overlap here, though merge()
// joins them.
bool overlaps(const Range& a, const Range& b) { return a.first < b.second && b.first < a.second; }

// Clips each bold range to the gap and fills the rest with plain text: for the gap [0, 10) and
// bold [3, 5) it gives plain, bold, plain, cut at 3 and 5.
void splitGap(const QString& s, qsizetype from, qsizetype to, const std::vector<Range>& bold, std::vector<Span>& out) {
    qsizetype at = from;
    for (const Range& b : bold) {
        if (b.second <= at || b.first >= to) continue;
        if (b.first > at) out.push_back({s.mid(at, b.first - at), Look::plain});
        const qsizetype end = std::min(b.second, to);
        const qsizetype start = std::max(b.first, at);
        out.push_back({s.mid(start, end - start), Look::bold});
        at = end;
    }
    if (at < to) out.push_back({s.mid(at, to - at), Look::plain});
}
}  // namespace

std::vector<Span> spans(const QString& sentence, const std::vector<Range>& termRanges) {
    const auto ws = words(sentence);
    std::vector<Range> bold = termRanges;
    // Widens the term to whole words: in "the cats run" the range [4, 7) of "cat" pulls in [4, 8),
    // so "cats" is bold throughout and the other two words are underlined.
    for (const Range& w : ws)
        for (const Range& t : termRanges)
            if (overlaps(w, t)) bold.push_back(w);
    bold = merge(bold);
    std::vector<Span> out;
    qsizetype cursor = 0;
    for (const Range& w : ws) {
        if (w.first < cursor) continue;
        // A term of several words bolds its inner blanks too: with "ice cream" as [0, 9), the gap
        // [3, 4) comes out bold.
        splitGap(sentence, cursor, w.first, bold, out);
        const bool isBold = std::any_of(bold.begin(), bold.end(), [&](const Range& b) { return overlaps(w, b); });
        out.push_back({sentence.mid(w.first, w.second - w.first), isBold ? Look::bold : Look::underlined});
        cursor = w.second;
    }
    splitGap(sentence, cursor, sentence.size(), bold, out);
    return out;
}

}  // namespace TextHighlight

}  // namespace tavirol
