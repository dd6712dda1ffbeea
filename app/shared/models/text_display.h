#pragma once
// The text steps that the display values of records use: entity decoding and sentence
// case (StringExt's rules), with a one-pass sentence case for the sort keys of large decks.
#include <QString>

namespace tavirol::TextDisplay {

// First unit upper-cased, the rest lower-cased (one unit: upper-cased; empty: unchanged).
QString capitalize(const QString& s);
// Sentence case over ". "-separated sentences: first word capitalised, the others lower.
QString capitalizeString(const QString& s);
// Numeric (decimal and hex) entities and quot, apos, amp, lt, gt, nbsp, in one pass.
QString decodeHtmlEntities(const QString& s);

}  // namespace tavirol::TextDisplay
