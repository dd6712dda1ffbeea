/*
 * Pure text helpers that return a new string or a flag and leave their argument alone; what they
 * keep between calls is compiled patterns in function-local statics. capitalizeEachWord,
 * capitalizeString and kebabToCamelCase split the text and build on capitalize, so a change there
 * shows in all three. camelToSnakeCase and camelToKebabCase differ only in the separator they hand
 * to caseWithSeparator. The rest stand alone.
 */
#include "shared/extensions/string_ext.h"

#include <QRegularExpression>
#include <algorithm>
#include <QStringList>

namespace tavirol::StringExt {

namespace {

// Upper-cases the first UTF-16 unit only (a surrogate pair's first half stays as it is).
QString upperFirstUnit(const QString& s) { return s.left(1).toUpper(); }

// Puts the separator before each ASCII capital except at index 0. Capitals in a row are split one
// by one: "userID" with '_' gives "user_i_d".
QString caseWithSeparator(const QString& s, QChar sep) {
    if (s.isEmpty()) return s;
    QString out;
    out.reserve(s.size() + 8);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            if (i > 0) out += sep;
            out += c.toLower();
        } else {
            out += c;
        }
    }
    // Lower-cases what the loop let through: capitals outside A-Z, which get no separator, so
    // "monÉcole" becomes "monécole".
    return out.toLower();
}

}  // namespace

QString capitalize(const QString& s) {
    if (s.isEmpty()) return s;
    if (s.size() == 1) return s.toUpper();
    // The upper-cased first unit can be longer than one character: "ßA" gives "SSa".
    return upperFirstUnit(s) + s.mid(1).toLower();
}

// Unlike capitalize, keeps the tail as written: "heLLO" gives "HeLLO", not "Hello".
QString capitalizeFirstLetter(const QString& s) {
    if (s.isEmpty()) return s;
    if (s.size() == 1) return s.toUpper();
    return upperFirstUnit(s) + s.mid(1);
}

QString capitalizeEachWord(const QString& s) {
    if (s.isEmpty()) return s;
    // Empty parts are kept, so runs of blanks survive the join. Only the blank separates words: a
    // letter after a tab is lower-cased.
    QStringList words = s.split(QLatin1Char(' '));
    for (QString& w : words) w = capitalize(w);
    return words.join(QLatin1Char(' '));
}

// Sentences end only at a stop plus a blank, so "one. TWO Words" gives "One. Two words". With two
// blanks after the stop the first word is empty and the next one stays lower-case.
QString capitalizeString(const QString& s) {
    QStringList sentences = s.split(QStringLiteral(". "));
    for (QString& sentence : sentences) {
        QStringList words = sentence.split(QLatin1Char(' '));
        for (qsizetype i = 0; i < words.size(); ++i) words[i] = i == 0 ? capitalize(words[i]) : words[i].toLower();
        sentence = words.join(QLatin1Char(' '));
    }
    return sentences.join(QStringLiteral(". "));
}

QString camelToSnakeCase(const QString& s) { return caseWithSeparator(s, QLatin1Char('_')); }
QString camelToKebabCase(const QString& s) { return caseWithSeparator(s, QLatin1Char('-')); }

QString kebabToCamelCase(const QString& s) {
    if (s.isEmpty()) return s;
    // Dropping empty parts makes leading and doubled dashes vanish: "-foo--BAR" gives "fooBar".
    // Text made only of dashes leaves no parts and is returned as it came.
    const QStringList parts = s.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return s;
    QString out = parts.first().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) out += capitalize(parts[i]);
    return out;
}

// The order matters: blanks turn into dashes before the edges are stripped, so dashes from either
// source go. "-- Hello,  World! --" ends as "hello--world"; inner runs are not collapsed.
QString slugify(const QString& s) {
    // Letters are ASCII here, so "café" loses its last letter.
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_\\s-]"));
    static const QRegularExpression edgeDashes(QStringLiteral("^-+|-+$"));
    QString out = s;
    out.remove(notAllowed);
    out = out.trimmed();
    out.replace(QLatin1Char(' '), QLatin1Char('-'));
    out = out.toLower();
    out.remove(edgeDashes);
    return out;
}

QString unslugify(const QString& s) {
    QString out = s;
    return out.replace(QLatin1Char('-'), QLatin1Char(' '));
}

// Decodes in one pass over the input, never over its own output: "&amp;lt;" gives "&lt;", not "<".
// Names are case-sensitive and the semicolon is required; other text is copied unchanged.
QString decodeHtmlEntities(const QString& s) {
    if (!s.contains(QLatin1Char('&'))) return s;
    static const QRegularExpression entity(
        QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|quot|apos|amp|lt|gt|nbsp);"));
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString body = m.captured(1);
        if (body.startsWith(QLatin1Char('#'))) {
            const bool hex = body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
            // Skips "#x" or "#": "&#x41;" leaves "41", read in base 16 as 65, the letter A.
            const QString digits = body.mid(hex ? 2 : 1);
            bool ok = false;
            // Long digit runs overflow: such numbers are out of range anyway.
            const qulonglong code = digits.size() > 12 ? 0 : digits.toULongLong(&ok, hex ? 16 : 10);
            // Long runs leave `ok` false. Those, zero and numbers above the Unicode maximum keep
            // the entity as written.
            if (ok && code >= 1 && code <= 0x10FFFF) {
                const char32_t cp = static_cast<char32_t>(code);
                out += QString::fromUcs4(&cp, 1);
            } else {
                out += m.captured(0);
            }
        } else if (body == QLatin1String("quot")) {
            out += QLatin1Char('"');
        } else if (body == QLatin1String("apos")) {
            out += QLatin1Char('\'');
        } else if (body == QLatin1String("amp")) {
            out += QLatin1Char('&');
        } else if (body == QLatin1String("lt")) {
            out += QLatin1Char('<');
        } else if (body == QLatin1String("gt")) {
            out += QLatin1Char('>');
        } else {
            out += QLatin1Char(' ');  // nbsp: an ordinary blank
        }
    }
    out += QStringView(s).mid(last);
    return out;
}

bool hasLetters(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

bool hasNumbers(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool isValidEmail(const QString& s) {
    static const QRegularExpression re(QStringLiteral(
        "^(([^<>()[\\]\\\\.,;:\\s@\\\"]+(\\.[^<>()[\\]\\\\.,;:\\s@\\\"]+)*)|(\\\".+\\\"))@((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\])|(([a-zA-Z\\-0-9]+\\.)+[a-zA-Z]{2,}))$"),
        // With Unicode properties the white-space class covers every white space (no-break and
        // em spaces too), not only the ASCII ones.
        QRegularExpression::UseUnicodePropertiesOption);
    // "$" would also match before a final line feed.
    return !s.endsWith(QLatin1Char('\n')) && re.match(s).hasMatch();
}

}  // namespace tavirol::StringExt
