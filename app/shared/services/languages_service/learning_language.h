#pragma once
// LearningLanguage: one language of the catalogue that a user can learn or translate into,
// with its name in the interface language, its native name, writing direction, parent and
// the voice groups that can speak it. LearningLanguageList holds the list operations.
#include "api/languages/languages_api.h"
#include "shared/models/locale_code.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavirol {

// The English name of each language code ("en-US" is the only key with a region).
const std::vector<std::pair<const char*, const char*>>& languageDisplayNames();

struct LearningLanguage {
    QString languageCode;                // base language subtag ("pt")
    QString name;                        // shown to the user, in the interface language
    std::optional<QString> countryCode;  // region subtag in upper case; none without a region
    QString code;                        // full code as its source gave it; may be empty
    QString nativeName;
    bool rtl = false;
    std::optional<QString> parentCode;
    std::vector<QString> audioGroups;

    bool operator==(const LearningLanguage&) const = default;

    // `code` when set; else language and region ("null" in any case counts as no region).
    QString fullLanguageCode() const;
    // The locale of fullLanguageCode(): one part a language; two parts a script when the
    // second has four characters, else a region; three parts language, script, region.
    LocaleCode locale() const;
    bool hasAudio() const { return !audioGroups.empty(); }

    // One entry of the backend's list; its name in the interface language of `uiLocale`.
    static LearningLanguage fromPublicLanguage(const PublicLanguageModel& model, const QString& uiLocale);
    // An entry for a platform locale, named from the English table.
    static LearningLanguage fromLocale(const LocaleCode& locale);
    // The English name of a code: the normalised code, then its first part, in the table;
    // else the first part in upper case.
    static QString displayNameForCode(const QString& code);
    // The name in the interface language: the display name for an English interface;
    // otherwise the variant key (the code with "_" for "-", when it has a hyphen), then the
    // base key; a translation that is empty or the key itself counts as missing.
    static QString localizedName(const QString& code, const QString& displayName, const QString& uiLocale);
    // A copy named in the interface language of `uiLocale`; other fields stay.
    LearningLanguage namedIn(const QString& uiLocale) const;
};

// The code of a platform locale: canonical language, script when present, canonical region.
QString localeTagOf(const LocaleCode& locale);

namespace LearningLanguageList {
// The list without the entries whose full code equals the code of one of the locales.
std::vector<LearningLanguage> filterSomeLocales(const std::vector<LearningLanguage>& list,
                                                const std::vector<LocaleCode>& locales);
// Sorts in place: the priority languages first in their order, then by name (code units).
void sort(std::vector<LearningLanguage>& list);
// The priority language codes, in order.
const std::vector<QString>& priorityCodes();
}  // namespace LearningLanguageList

}  // namespace tavirol
