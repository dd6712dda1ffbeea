#pragma once
// Finds where a term occurs in an example sentence, for highlighting: compares lower-cased
// text without separate combining marks (precomposed letters are never decomposed), splits
// the term into words, accepts close word forms (inflected endings), skips leading articles
// and particles (never the last word), searches scripts written without spaces as plain
// text, and tries the alternatives of a term written with "/", ",", ";" or "|".
// Ranges count UTF-16 code units of the example exactly as given.
#include <QString>
#include <vector>

namespace tavirol {

struct TextRange {
    int start = 0;
    int end = 0;  // exclusive
    bool operator==(const TextRange&) const = default;
};

namespace ExampleWordMatcher {

// The ranges of the term in the example, sorted, neither overlapping nor touching.
std::vector<TextRange> find(const QString& example, const QString& term);
// The ranges sorted by start, each one that overlaps or touches the one before joined into it.
std::vector<TextRange> merge(std::vector<TextRange> ranges);

}  // namespace ExampleWordMatcher

}  // namespace tavirol
