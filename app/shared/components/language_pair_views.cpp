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
    if (localeTag.trimmed().isEmpty()) return {};
    const auto country = FlagChoice::countryCodeFor(LanguagePair::localeFromCode(localeTag.trimmed()));
    if (!country || country->isEmpty() || country->compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) return {};
    // A country whose picture is not shipped shows the badge.
    const QString file = assetFile(AssetPath::assets.flagPng(*country));
    if (!QFileInfo::exists(file)) return {};
    return QUrl::fromLocalFile(file);
}

QString LanguageViewsQml::badgeText(const QString& localeTag) const {
    return FlagChoice::badgeText(LanguagePair::localeFromCode(localeTag.trimmed()));
}

}  // namespace tavirol
