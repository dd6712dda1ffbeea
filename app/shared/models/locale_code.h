#pragma once
// LocaleCode: the small locale value that language pairs, courses and terms are built on.
// It holds a language code, an optional script and an optional country (region) code, as
// written, except that deprecated language and region subtags are replaced by their current
// ones ("iw" reads as "he", "DD" as "DE"). Unlike QLocale it never invents a region and keeps
// codes it does not know.
#include <QHash>
#include <QString>

namespace tavirol {

struct LocaleCode {
    QString languageCode;  // canonical language subtag, as written otherwise ("EN" stays "EN")
    QString scriptCode;    // empty when there is none
    QString countryCode;   // canonical region subtag; empty when there is none

    LocaleCode() = default;
    explicit LocaleCode(const QString& language, const QString& country = {});
    static LocaleCode fromSubtags(const QString& language, const QString& script, const QString& country);

    bool hasScript() const { return !scriptCode.isEmpty(); }
    bool hasCountry() const { return !countryCode.isEmpty(); }

    // The text form used in log lines: language, then "_" and script, then "_" and country.
    QString toString() const;

    bool operator==(const LocaleCode&) const = default;

    // The current subtag for a deprecated one; the code itself otherwise.
    static QString canonicalLanguage(const QString& code);
    static QString canonicalCountry(const QString& code);
};

inline size_t qHash(const LocaleCode& l, size_t seed = 0) {
    return qHashMulti(seed, l.languageCode, l.scriptCode, l.countryCode);
}

}  // namespace tavirol
