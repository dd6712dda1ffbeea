#pragma once
// The country whose flag stands for each learning language (120 language codes, in the
// catalogue's order; 44 have no country). The start-up repair of term information gives
// bare language codes this country.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol::CountryCodeMap {

// (language code, country code or null), in the table's order.
const std::vector<std::pair<const char*, const char*>>& entries();
// The country of a language code; none for a code without one or not in the table.
std::optional<QString> countryFor(const QString& languageCode);

}  // namespace tavirol::CountryCodeMap
