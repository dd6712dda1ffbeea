#include "shared/models/text_display.h"

#include "shared/extensions/string_ext.h"

namespace tavirol::TextDisplay {

QString capitalize(const QString& s) { return StringExt::capitalize(s); }


QString capitalizeString(const QString& s) {
    // One pass when lower-casing keeps every unit in place: the whole text lower-cased, and
    // the first unit of each sentence upper-cased when a single-unit mapping does it.
    QString out = s.toLower();
    if (out.size() != s.size()) return StringExt::capitalizeString(s);
    bool sentenceStart = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (sentenceStart) {
            sentenceStart = false;
            if (s.at(i) == QLatin1Char(' ')) continue;  // an empty first word
            const QChar c = s.at(i);
            if (c.unicode() < 0x80) {
                out[i] = QChar(c.unicode() >= u'a' && c.unicode() <= u'z' ? c.unicode() - 32 : c.unicode());
            } else {
                const QString up = QString(c).toUpper();
                if (up.size() != 1 || c.isSurrogate()) return StringExt::capitalizeString(s);
                out[i] = up.at(0);
            }
        }
        if (s.at(i) == QLatin1Char('.') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char(' ')) {
            ++i;  // the blank after the full stop belongs to the separator
            sentenceStart = true;
        }
    }
    return out;
}

QString decodeHtmlEntities(const QString& s) { return StringExt::decodeHtmlEntities(s); }

}  // namespace tavirol::TextDisplay
