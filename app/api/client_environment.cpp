/*
 * Supplies the default device and translation sources behind their pods, and the helpers that take
 * locale names apart. preferredLocale passes the system's name through parseLocaleTag, which keeps
 * language codes as written; replacing a deprecated one is a separate call to
 * canonicalLanguageCode.
 */
#include "api/client_environment.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace tavirol {

QCoro::Task<QString> EmptyDeviceIdSource::deviceId() { co_return QString(); }

QString SystemDeviceContextSource::timeZoneName() const { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

LocaleParts SystemDeviceContextSource::preferredLocale() const {
    const QStringList languages = QLocale::system().uiLanguages();
    // The list may be empty, and then the locale's own name is used. The parser accepts both
    // "pt-BR" and "pt_BR".
    return parseLocaleTag(languages.isEmpty() ? QLocale::system().name() : languages.first());
}

const Pod<DeviceIdSource> deviceIdSourcePod([] { return std::make_shared<EmptyDeviceIdSource>(); });
const Pod<DeviceContextSource> deviceContextSourcePod([] { return std::make_shared<SystemDeviceContextSource>(); });
const Pod<UiTranslator> uiTranslatorPod([] { return std::make_shared<KeyUiTranslator>(); });

LocaleParts parseLocaleTag(const QString& tag) {
    LocaleParts out;
    const QStringList parts = QString(tag).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return out;
    out.languageCode = parts[0];
    for (int i = 1; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Parts are told apart by length. "zh_Hant_TW" gives "zh", "Hant" and "TW", and "es-419"
        // gives region "419". A four-character part after the region is ignored, as "1996" in
        // "de-DE-1996".
        if (p.size() == 4 && out.scriptCode.isEmpty() && out.countryCode.isEmpty()) out.scriptCode = p;
        else if ((p.size() == 2 || (p.size() == 3 && p[0].isDigit())) && out.countryCode.isEmpty()) out.countryCode = p;
    }
    return out;
}

QString canonicalLanguageCode(const QString& code) {
    static const QHash<QString, QString> deprecated = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    // A code not in the table comes back unchanged; the lookup is case-sensitive, so "IW" is not
    // replaced.
    return deprecated.value(code, code);
}

}  // namespace tavirol
