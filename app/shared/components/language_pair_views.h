#pragma once
// Decisions behind the language views (LanguagePairText, LanguagePairIcons, CountryFlagIcon):
// which country's flag stands for a locale, the letters of the badge shown when there is no
// flag, and the one-line label of a language pair in the interface language.
#include "shared/models/language_pair.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol::FlagChoice {

// The country whose flag shows the locale's language: Chinese shows "HK" for the regions TW
// and HK and "CN" otherwise; another language with a region shows that region; without a
// region the learning-language table decides ("nb" and "nn" read as "no"); none when the
// table has no country for the language.
std::optional<QString> countryCodeFor(const LocaleCode& locale);
// Whether a flag country may name a picture: exactly two ASCII letters.
bool isPictureCountry(const QString& country);
// The height of a flag `width` wide: flags are drawn 10 to 7, rounded up (28 -> 20, 68 -> 48).
int flagHeight(int width);
// The badge drawn in place of a missing flag: the language code in upper case.
QString badgeText(const LocaleCode& locale);

}  // namespace tavirol::FlagChoice

namespace tavirol {

// The pair's two language names joined by " → ", origin first, in the interface language;
// empty for a text that is no language pair.
QString languagePairLabel(const QString& pairText);

class LanguageViewsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LanguageViews)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString pairLabel(const QString& pairText) const { return languagePairLabel(pairText); }
    // The origin and translation locale tags of a stored pair text; empty when it is none.
    Q_INVOKABLE QString originOf(const QString& pairText) const;
    Q_INVOKABLE QString translationOf(const QString& pairText) const;
    // The flag picture of a locale tag; an empty URL when the language has no flag country
    // or its country's picture is not shipped.
    Q_INVOKABLE QUrl flagSource(const QString& localeTag) const;
    Q_INVOKABLE QString badgeText(const QString& localeTag) const;
    Q_INVOKABLE int flagHeight(qreal width) const { return FlagChoice::flagHeight(qRound(width)); }
};

}  // namespace tavirol
