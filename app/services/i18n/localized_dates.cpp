/*
 * Turns dates and integers into text for a locale tag, using ICU for dates and QLocale for
 * numbers. A skeleton is first resolved to a pattern and then takes the same formatting path as a
 * fixed pattern. The date helpers report an ICU failure as an empty optional, and the public
 * functions answer that by retrying in the default locale and finally giving the ISO date.
 */
#include "services/i18n/localized_dates.h"

#include "services/i18n/i18n_service.h"

#include <QLocale>
#include <QTimeZone>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace tavirol::LocalizedDates {

namespace {

icu::Locale icuLocale(const QString& tag) {
    // "zh-Hant-TW" becomes "zh_Hant_TW".
    const QByteArray name = QString(tag).replace(QLatin1Char('-'), QLatin1Char('_')).toUtf8();
    return icu::Locale(name.constData());
}

icu::UnicodeString unicode(const QString& s) {
    // Both sides hold UTF-16, so the units are taken over without conversion.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

QString qstring(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// The date at noon UTC, formatted in UTC, so that no zone moves it to another day.
std::optional<QString> format(QDate date, const icu::UnicodeString& pattern, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status)) return std::nullopt;
    // The formatter takes ownership of the zone, so it is not deleted here.
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    const UDate when = static_cast<UDate>(QDateTime(date, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    icu::UnicodeString out;
    formatter.format(when, out);
    return qstring(out);
}

std::optional<QString> skeletonIn(QDate date, const QString& skeleton, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return std::nullopt;
    // The skeleton only names the wanted fields; the generator picks their order and punctuation
    // for the locale.
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    if (U_FAILURE(status)) return std::nullopt;
    return format(date, pattern, locale);
}

}  // namespace

QString interfaceLocale() {
    try {
        // Getting the service may throw; dates then use the default locale.
        return i18nServicePod().currentLocale().tag();
    } catch (const std::exception&) {
        return i18n::kDefaultLocale.tag();
    }
}

QString formatSkeleton(QDate date, const QString& skeleton, const QString& localeTag) {
    if (auto text = skeletonIn(date, skeleton, icuLocale(localeTag))) return *text;
    return skeletonIn(date, skeleton, icuLocale(i18n::kDefaultLocale.tag())).value_or(date.toString(Qt::ISODate));
}

QString formatPattern(QDate date, const QString& pattern, const QString& localeTag) {
    // Unlike a skeleton, the pattern keeps its field order in each locale.
    if (auto text = format(date, unicode(pattern), icuLocale(localeTag))) return *text;
    return format(date, unicode(pattern), icuLocale(i18n::kDefaultLocale.tag())).value_or(date.toString(Qt::ISODate));
}

QString formatDecimal(qint64 n, const QString& localeTag) {
    // For "en-US", 1234567 gives "1,234,567".
    return QLocale(QString(localeTag).replace(QLatin1Char('-'), QLatin1Char('_'))).toString(n);
}

QString capitalised(const QString& text) {
    if (text.isEmpty()) return text;
    // The rest keeps its case: "mardi 3 Mai" gives "Mardi 3 Mai".
    return text.left(1).toUpper() + text.mid(1);
}

}  // namespace tavirol::LocalizedDates
