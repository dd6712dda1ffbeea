#include "shared/components/language_pair_views.h"

#include "core/theme/asset_paths.h"
#include "services/i18n/i18n_service.h"
#include "shared/utils/country_code_map.h"

#include <QFileInfo>

namespace tavirol::FlagChoice {

std::optional<QString> countryCodeFor(const LocaleCode& locale) {
    const QString language = LocaleCode::canonicalLanguage(locale.languageCode).toLower();
    const QString region = LocaleCode::canonicalCountry(locale.countryCode).toUpper();
    if (language == QStringLiteral("zh")) {
        return (region == QStringLiteral("TW") || region == QStringLiteral("HK")) ? QStringLiteral("HK")
                                                                                   : QStringLiteral("CN");
    }
    if (!region.isEmpty()) return region;
    const bool norwegian = language == QStringLiteral("nb") || language == QStringLiteral("nn");
    return CountryCodeMap::countryFor(norwegian ? QStringLiteral("no") : language);
}

bool isPictureCountry(const QString& country) {
    if (country.size() != 2) return false;
    for (const QChar c : country)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))) return false;
    return true;
}

int flagHeight(int width) { return (width * 7 + 9) / 10; }

QString badgeText(const LocaleCode& locale) { return LocaleCode::canonicalLanguage(locale.languageCode).toUpper(); }

}  // namespace tavirol::FlagChoice

namespace tavirol {

namespace {

std::optional<LanguagePair> pairOf(const QString& text) {
    try {
        return LanguagePair::fromString(text);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

// Every subtag after the language is a script of four ASCII letters or a region of two;
// "null" stands for no subtag in stored codes and is no script either.
bool hasPlainSubtags(const QString& tag) {
    const QStringList subtags = tag.split(QLatin1Char('-'));
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString& s = subtags.at(i);
        if (s.size() != 2 && s.size() != 4) return false;
        if (s.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) return false;
        for (const QChar c : s)
            if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
                return false;
    }
    return true;
}

}  // namespace

QString languagePairLabel(const QString& pairText) {
    const auto pair = pairOf(pairText);
    if (!pair) return {};
    const I18nService& i18n = i18nServicePod();
    return LanguagePairX::formatDisplayText(*pair, [&](const QString& key) { return i18n.translate(key); });
}

QString LanguageViewsQml::originOf(const QString& pairText) const {
    const auto pair = pairOf(pairText);
    return pair ? LocaleX::fullLanguageCode(pair->originLanguage) : QString();
}

QString LanguageViewsQml::translationOf(const QString& pairText) const {
    const auto pair = pairOf(pairText);
    return pair ? LocaleX::fullLanguageCode(pair->translationLanguage) : QString();
}

QUrl LanguageViewsQml::flagSource(const QString& localeTag) const {
    const QString tag = localeTag.trimmed();
    if (tag.isEmpty()) return {};
    // Course codes come from the backend and sync: only a region of two ASCII letters may
    // name a picture file; any other text draws the badge.
    if (!hasPlainSubtags(tag)) return {};
    const auto country = FlagChoice::countryCodeFor(LanguagePair::localeFromCode(tag));
    if (!country || !FlagChoice::isPictureCountry(*country)) return {};
    // A country whose picture is not shipped shows the badge.
    const QString file = assetFile(AssetPath::assets.flagPng(*country));
    if (!QFileInfo::exists(file)) return {};
    return QUrl::fromLocalFile(file);
}

QString LanguageViewsQml::badgeText(const QString& localeTag) const {
    return FlagChoice::badgeText(LanguagePair::localeFromCode(localeTag.trimmed()));
}

}  // namespace tavirol
