/*
 * Locates a term in an example sentence, giving ranges in the example's own indexes. The example
 * is folded, with each folded unit remembering its source span, and cut into tokens; the search
 * then goes from strict to loose and stops at the first stage that finds something: all words in a
 * row, the same without leading particles, then the longer words singly. Scripts written without
 * spaces use a plain substring search instead. If the whole term finds nothing, its alternatives
 * are searched one by one. Places stay folded indexes until the last step of find, which maps them
 * back and merges them.
 */
#include "shared/utils/example_word_matcher.h"

#include "shared/utils/text_scripts.h"

#include <unicode/uchar.h>

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tavirol::ExampleWordMatcher {

namespace {

// Combining diacritics, Hebrew points, Arabic marks and the tatweel: dropped when folding.
bool isRemovedMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 ||
           c == 0x05C2 || c == 0x05C4 || c == 0x05C5 || c == 0x05C7 || (c >= 0x0610 && c <= 0x061A) ||
           c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

// Marks count as part of a word, so that vowel signs, as in Devanagari, do not cut it in two. An
// apostrophe is no word character: "l'eau" gives "l" and "eau".
bool isWordCharacter(char32_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Looked up with folded words, so entries must be in lower case and free of combining marks.
const QSet<QString>& particles() {
    static const QSet<QString> set{"to",  "a",   "an",  "the", "der",  "die",  "das", "den",  "dem",
                                   "des", "ein", "eine", "einen", "einem", "einer", "sich", "el",  "la",
                                   "los", "las", "lo",  "le",  "les",  "l",    "il",  "gli",  "i",
                                   "un",  "una", "une", "uno", "unos", "unas", "o",   "os",   "as",
                                   "um",  "uma", "se",  "si",  "s",    "de",   "het", "een",  "zich"};
    return set;
}

// A text lower-cased without removed marks, each code unit knowing the span of the source
// character it came from (its end stretched over the marks that followed).
struct FoldedText {
    // The three members have the same length: entry i of both vectors belongs to code unit i of
    // the text.
    QString text;
    std::vector<int> sourceStarts;
    std::vector<int> sourceEnds;
};

// A lone surrogate is returned as its own value, and next is at least i + 1, so loops over a text
// move on whatever it holds.
char32_t codePointAt(const QString& s, qsizetype i, qsizetype* next) {
    const char16_t u = s[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        *next = i + 2;
        return QChar::surrogateToUcs4(u, s[i + 1].unicode());
    }
    *next = i + 1;
    return u;
}

FoldedText fold(const QString& source) {
    FoldedText f;
    f.text.reserve(source.size());
    f.sourceStarts.reserve(source.size());
    f.sourceEnds.reserve(source.size());
    for (qsizetype i = 0; i < source.size();) {
        qsizetype next = 0;
        const char32_t c = codePointAt(source, i, &next);
        const int start = static_cast<int>(i);
        const int end = static_cast<int>(next);
        i = next;
        if (isRemovedMark(c)) {
            // A dropped mark widens the unit before it: for "e" followed by U+0301 the span of "e"
            // becomes 0 to 2, so a found range covers the accent as well. A mark at the very start
            // has no unit to join.
            if (!f.sourceEnds.empty()) f.sourceEnds.back() = end;
            continue;
        }
        auto write = [&](char16_t unit) {
            // Lower-casing can itself produce a mark: U+0130 becomes "i" and U+0307, of which only
            // the "i" is kept.
            if (isRemovedMark(unit)) return;
            f.text.append(QChar(unit));
            f.sourceStarts.push_back(start);
            f.sourceEnds.push_back(end);
        };
        if (c < 0x80) {
            write(static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c));
            continue;
        }
        // Full case mapping: a character may lower-case to several code units.
        const QString lower = QString::fromUcs4(&c, 1).toLower();
        for (const QChar unit : lower) write(unit.unicode());
    }
    return f;
}

// Start and end are indexes into the folded text, not the source, with the end exclusive.
struct Token {
    int start = 0;
    int end = 0;
    QString text;
};

std::vector<Token> tokenize(const QString& folded) {
    std::vector<Token> tokens;
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i < folded.size();) {
        qsizetype next = 0;
        const char32_t c = codePointAt(folded, i, &next);
        if (isWordCharacter(c)) {
            if (wordStart < 0) wordStart = i;
        } else if (wordStart >= 0) {
            tokens.push_back({static_cast<int>(wordStart), static_cast<int>(i), folded.mid(wordStart, i - wordStart)});
            wordStart = -1;
        }
        i = next;
    }
    // A word that runs to the end of the text meets no separator in the loop and is added here.
    if (wordStart >= 0) {
        tokens.push_back({static_cast<int>(wordStart), static_cast<int>(folded.size()), folded.mid(wordStart)});
    }
    return tokens;
}

using Find = std::pair<int, int>;  // folded indexes, end exclusive

// Accepts inflected forms by their shared beginning. A one-letter word matches only exactly, as a
// prefix that short would fit far too much.
bool isClose(const QString& token, const QString& word, bool attachedPrefixes) {
    if (token == word) return true;
    const qsizetype len = word.size();
    if (len < 2) return false;
    qsizetype common = 0;
    const qsizetype limit = std::min(token.size(), len);
    while (common < limit && token[common] == word[common]) ++common;
    if (len == 2) {
        // A two-letter word must begin the token, with at most two units after it: "go" accepts
        // "goes" but not "going".
        if (common == 2 && token.size() <= 4) return true;
    } else {
        // For "spielen" (7 units) ceil(4.2) = 5 units must agree and up to 6 may follow them in
        // the token. "spielt" shares "spiel" and has one more, so it matches; "spät" shares only
        // two and does not.
        const qsizetype needed = std::max<qsizetype>(3, static_cast<qsizetype>(std::ceil(len * 0.6)));
        const qsizetype tail = len >= 5 ? 6 : 4;
        if (common >= needed && token.size() - common <= tail) return true;
    }
    if (attachedPrefixes) {
        const qsizetype at = token.indexOf(word);
        // The word may stand inside the token with one to three units before it and at most three
        // after it. Position 0 is left out because the prefix test above has already judged it.
        if (at >= 1 && at <= 3 && token.size() - (at + len) <= 3) return true;
    }
    return false;
}

std::vector<Find> windows(const std::vector<Token>& tokens, const std::vector<QString>& words, bool close,
                          bool attachedPrefixes) {
    std::vector<Find> found;
    const std::size_t n = words.size();
    if (n == 0) return found;
    std::size_t start = 0;
    // The size is compared first because the unsigned subtraction would wrap if there were fewer
    // tokens than words.
    while (tokens.size() >= n && start <= tokens.size() - n) {
        bool match = true;
        for (std::size_t k = 0; k < n && match; ++k) {
            const QString& t = tokens[start + k].text;
            match = close ? isClose(t, words[k], attachedPrefixes) : t == words[k];
        }
        if (match) {
            found.emplace_back(tokens[start].start, tokens[start + n - 1].end);
            // Jumping past the matched tokens keeps the finds of one call from overlapping.
            start += n;
        } else {
            ++start;
        }
    }
    return found;
}

std::vector<Find> windowsExactThenClose(const std::vector<Token>& tokens, const std::vector<QString>& words,
                                        bool attachedPrefixes) {
    auto found = windows(tokens, words, false, attachedPrefixes);
    // Close forms count only if no exact match exists anywhere in the example: with "go" and
    // "goes" both present, the word "go" finds just "go".
    if (found.empty()) found = windows(tokens, words, true, attachedPrefixes);
    return found;
}

std::vector<Find> occurrences(const QString& haystack, const QString& needle) {
    std::vector<Find> found;
    // An empty needle would match without moving the start position on, and the loop would never
    // end.
    if (needle.isEmpty()) return found;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0) break;
        found.emplace_back(static_cast<int>(at), static_cast<int>(at + needle.size()));
        from = at + needle.size();
    }
    return found;
}

std::vector<Find> unspacedSearch(const FoldedText& example, const QString& foldedQuery) {
    QString query;
    query.reserve(foldedQuery.size());
    for (const QChar c : foldedQuery) {
        if (!c.isSpace()) query.append(c);
    }
    auto found = occurrences(example.text, query);
    // A final hiragana is often an inflected ending, so it is dropped for a second try: "食べる" is
    // searched as "食べ" and is then found in "食べた". Requiring three units leaves at least two to
    // search for.
    if (found.empty() && query.size() >= 3) {
        qsizetype last = query.size() - 1;
        if (last > 0 && query[last].isLowSurrogate() && query[last - 1].isHighSurrogate()) --last;
        qsizetype ignored = 0;
        if (TextScripts::isHiragana(codePointAt(query, last, &ignored))) {
            found = occurrences(example.text, query.chopped(1));
        }
    }
    return found;
}

std::vector<Find> searchOne(const FoldedText& example, const std::vector<Token>& tokens, const QString& query) {
    const FoldedText foldedQuery = fold(query);
    // This comes before the token check because such text has no spaces to cut it into words.
    if (TextScripts::hasUnspacedScript(query)) return unspacedSearch(example, foldedQuery.text);
    std::vector<QString> words;
    for (auto& t : tokenize(foldedQuery.text)) words.push_back(std::move(t.text));
    if (tokens.empty() || words.empty()) return {};
    const bool attached = TextScripts::hasPrefixAttachingScript(query);

    auto found = windowsExactThenClose(tokens, words, attached);
    if (!found.empty() || words.size() == 1) return found;

    // The last word is never skipped, so rest cannot be empty: "to the" leaves "the", and "to look
    // after" leaves "look after".
    std::size_t skip = 0;
    while (skip + 1 < words.size() && particles().contains(words[skip])) ++skip;
    std::vector<QString> rest(words.begin() + static_cast<std::ptrdiff_t>(skip), words.end());
    if (skip > 0) {
        found = windowsExactThenClose(tokens, rest, attached);
        if (!found.empty()) return found;
    }

    std::vector<Find> collected;
    QSet<QString> seen;
    for (const QString& word : rest) {
        if (seen.contains(word)) continue;
        seen.insert(word);
        // Short words and particles would match by chance: for "to give up" only "give" is
        // searched alone.
        if (word.size() < 4 || particles().contains(word)) continue;
        const auto single = windowsExactThenClose(tokens, {word}, attached);
        collected.insert(collected.end(), single.begin(), single.end());
    }
    // Finds are in word order and may cover the same token twice; merge in find puts that right.
    return collected;
}

QString withoutBracketedParts(const QString& term) {
    QString out;
    out.reserve(term.size());
    for (qsizetype i = 0; i < term.size(); ++i) {
        const QChar c = term[i];
        if (c == u'(' || c == u'[') {
            const QChar close = c == u'(' ? QChar(u')') : QChar(u']');
            // The part ends at the first closing bracket of its kind, without regard to nesting. A
            // bracket that is never closed stays as text.
            const qsizetype end = term.indexOf(close, i + 1);
            if (end >= 0) {
                // The space keeps the neighbours apart: "look(s)for" becomes "look for", not
                // "lookfor".
                out.append(QLatin1Char(' '));
                i = end;
                continue;
            }
        }
        out.append(c);
    }
    return out.trimmed();
}

bool isAlternativeSeparator(QChar c) { return c == u'/' || c == u',' || c == u';' || c == u'|'; }

}  // namespace

// Sorting by start means each range needs comparing only with the last one kept. Touching ranges
// are joined too: 0-4, 4-7 and 9-12 become 0-7 and 9-12.
std::vector<TextRange> merge(std::vector<TextRange> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
    std::vector<TextRange> out;
    for (const auto& r : ranges) {
        if (!out.empty() && r.start <= out.back().end) {
            // The maximum matters when a range lies inside the one before it, whose end must not
            // shrink.
            out.back().end = std::max(out.back().end, r.end);
        } else {
            out.push_back(r);
        }
    }
    return out;
}

std::vector<TextRange> find(const QString& example, const QString& term) {
    if (example.trimmed().isEmpty() || term.trimmed().isEmpty()) return {};
    const FoldedText folded = fold(example);
    const QString query = withoutBracketedParts(term);
    // A term that is bracketed as a whole has nothing left to search for.
    if (query.isEmpty()) return {};
    const std::vector<Token> tokens = tokenize(folded.text);

    std::vector<Find> found = searchOne(folded, tokens, query);
    // "big/large" is first tried as two words in a row; only when that fails is each alternative
    // searched, and the finds of all of them are kept.
    if (found.empty() && std::any_of(query.begin(), query.end(), isAlternativeSeparator)) {
        QString part;
        auto flush = [&] {
            const QString p = part.trimmed();
            part.clear();
            if (p.isEmpty()) return;
            const auto more = searchOne(folded, tokens, p);
            found.insert(found.end(), more.begin(), more.end());
        };
        for (const QChar c : query) {
            if (isAlternativeSeparator(c)) flush();
            else part.append(c);
        }
        // No separator follows the last alternative, so it is searched here.
        flush();
    }

    std::vector<TextRange> ranges;
    ranges.reserve(found.size());
    for (const auto& [s, e] : found) {
        if (e <= s) continue;
        // The end is taken from the last unit inside the find, as e itself may lie past the end of
        // the vectors. With "Cafe", U+0301 and " bar", the find 0-4 maps to start 0 and
        // sourceEnds[3] = 5, accent included.
        ranges.push_back({folded.sourceStarts[static_cast<std::size_t>(s)], folded.sourceEnds[static_cast<std::size_t>(e - 1)]});
    }
    return merge(std::move(ranges));
}

}  // namespace tavirol::ExampleWordMatcher
