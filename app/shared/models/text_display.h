#pragma once
// The text steps that the display values of records use: entity decoding and sentence
// case (StringExt's rules), with a one-pass sentence case for the sort keys of large decks.
#include <QString>
#include <vector>

namespace tavirol::TextDisplay {

// StringExt::capitalizeString (sentence case over ". "-separated sentences), in one pass
// over the units when no unit's case mapping changes the length.
QString capitalizeString(const QString& s);

// The text a record shows for a pair of stored texts: `preferred` trimmed when it is given
// and not blank, otherwise `fallback` trimmed; then entities decoded and sentence case, as
// capitalizeString(StringExt::decodeHtmlEntities(...)). Shares the stored text when nothing changes.
QString displayForm(const QString* preferred, const QString& fallback);
// The same text appended to `out` as UTF-16 units; builds no QString for the common texts.
void appendDisplayForm(const QString* preferred, const QString& fallback, std::vector<char16_t>& out);

}  // namespace tavirol::TextDisplay
