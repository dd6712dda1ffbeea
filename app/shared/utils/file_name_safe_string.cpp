/*
 * Turns a text into one file name: ASCII is cleaned by three replacements, other text is encoded,
 * and both share the final lower-casing, cut and fallback.
 */
#include "shared/utils/file_name_safe_string.h"

#include <QByteArray>
#include <QRegularExpression>
#include <algorithm>

namespace tavirol::FileNameSafeString {

QString sanitizeString(const QString& text) {
    const QString unnamed = QStringLiteral("unnamed");
    if (text.isEmpty()) return unnamed;
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x7F; });
    QString out;
    if (!ascii) {
        out = QString::fromLatin1(
            text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    } else {
        static const QRegularExpression unsafe(
            QStringLiteral("[<>:\"/\\\\|?*!@#$%^&()\\[\\]{}'`,;=+\\x{00}-\\x{1F}]"));
        static const QRegularExpression separators(QStringLiteral("[\\s.\\-]+"));
        static const QRegularExpression underscores(QStringLiteral("_{2,}"));
        out = text;
        // Removal must come first: the tab counts as a control character here, so "a\tb" gives
        // "ab", while "a b" gives "a_b".
        out.remove(unsafe);
        out.replace(separators, QStringLiteral("_"));
        // Merges underscores already in the text with new ones: "a_ b" becomes "a__b", then "a_b".
        out.replace(underscores, QStringLiteral("_"));
    }
    out = out.toLower().trimmed().left(255);
    if (out.isEmpty() || out == QLatin1String("_")) return unnamed;
    return out;
}

}  // namespace tavirol::FileNameSafeString
