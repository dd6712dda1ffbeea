#pragma once
// A language pair: the language being learned (origin) and the language of the
// translations. Its stored text is "<origin tag>_<translation tag>" (en-US_es-ES); older
// data may hold bare codes (en_es). Course keys are a third text, normalised by
// LegacyLanguagePairNormalizer, and are never compared with pair texts.
#include "base/errors/app_error.h"
#include "shared/models/locale_code.h"

#include <QString>
#include <functional>
#include <optional>

namespace tavirol {

// Thrown by the strict parsers; the message is "Invalid language pair string: <text>".
class InvalidLanguagePairError : public AppError {
public:
    explicit InvalidLanguagePairError(const QString& text);
};

struct LanguagePair {
    LocaleCode originLanguage;       // the language learned
    LocaleCode translationLanguage;  // the user's own language

    // origin en-US, translation es-ES
    static LanguagePair defaultPair();

    // Reads the stored and the legacy form; bare codes get a default country. Throws
    // InvalidLanguagePairError unless the text splits on "_" into exactly two parts.
    static LanguagePair fromString(const QString& text);
    // Reads the stored form strictly (trimmed; no default countries).
    static LanguagePair fromCanonicalString(const QString& text);
    static std::optional<LanguagePair> tryFromCanonicalString(const QString& text);
    static LanguagePair fromLanguageCodes(const QString& originCode, const QString& translationCode);
    // One language tag ("en", "en-US", "zh-Hans", "sr-Latn-RS") to a locale.
    static LocaleCode localeFromCode(const QString& code);
    // The default country of a bare language code, from the two tables; empty when none.
    static QString defaultCountryFor(const QString& languageCode);

    LanguagePair copyWith(std::optional<LocaleCode> origin = std::nullopt,
                          std::optional<LocaleCode> translation = std::nullopt) const {
        return {origin.value_or(originLanguage), translation.value_or(translationLanguage)};
    }

    // "LanguagePair(translationLanguage: <locale>, originLanguage: <locale>)"
    QString toString() const;

    bool operator==(const LanguagePair&) const = default;
};

inline size_t qHash(const LanguagePair& p, size_t seed = 0) {
    return qHashMulti(seed, QStringLiteral("LanguagePair"), p.originLanguage, p.translationLanguage);
}

namespace LocaleX {
// language, then "-script" and "-COUNTRY" when present: "en-US", "zh-Hans", "sr-Latn-RS", "de"
QString fullLanguageCode(const LocaleCode& locale);
// Whether the language is written in a script of its own (zh, ja, ko, ar, he, hi, ...).
bool isScriptBased(const LocaleCode& locale);
}  // namespace LocaleX

namespace LanguagePairX {
// The stored form: origin tag, "_", translation tag.
QString stringValue(const LanguagePair& pair);
// The two language names joined by " → ", origin first. `translate` resolves a
// translation key ("languages_pages.languageNames.<code>") in the interface language.
QString formatDisplayText(const LanguagePair& pair, const std::function<QString(const QString&)>& translate);
// Two bare codes joined by "_" (en_es): exactly two parts, neither containing "-".
bool isLegacyFormat(const QString& text);
}  // namespace LanguagePairX

// Normalises the language codes of a course key: kept codes stay, a few bare codes get a
// region or script, and the base-only languages are reduced to their bare code.
class LegacyLanguagePairNormalizer {
public:
    static QString normalize(const QString& key);
    static QString normalizeCode(const QString& code);
};

}  // namespace tavirol
