#pragma once
// The text steps that the display values of records use: entity decoding and sentence
// case (StringExt's rules), with a one-pass sentence case for the sort keys of large decks.
#include <QString>
#include <vector>

namespace tavirol::TextDisplay {

// First unit upper-cased, the rest lower-cased (one unit: upper-cased; empty: unchanged).
QString capitalize(const QString& s);
// Sentence case over ". "-separated sentences: first word capitalised, the others lower.
QString capitalizeString(const QString& s);
// Numeric (decimal and hex) entities and quot, apos, amp, lt, gt, nbsp, in one pass.
QString decodeHtmlEntities(const QString& s);

// The text a record shows for a pair of stored texts: `preferred` trimmed when it is given
// and not blank, otherwise `fallback` trimmed; then entities decoded and sentence case, as
// capitalizeString(decodeHtmlEntities(...)). Shares the stored text when nothing changes.
QString displayForm(const QString* preferred, const QString& fallback);
// The same text appended to `out` as UTF-16 units; builds no QString for the common texts.
void appendDisplayForm(const QString* preferred, const QString& fallback, std::vector<char16_t>& out);

}  // namespace tavirol::TextDisplay
