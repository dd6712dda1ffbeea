#include "shared/models/text_display.h"

#include <QRegularExpression>
#include <QStringList>

namespace tavirol::TextDisplay {

QString capitalize(const QString& s) {
    if (s.isEmpty()) return s;
    if (s.size() == 1) return s.toUpper();
    return s.left(1).toUpper() + s.mid(1).toLower();
}

namespace {

// The general form: split into sentences and words, capitalise the first word of each.
QString capitalizeStringSlow(const QString& s) {
    QStringList sentences = s.split(QStringLiteral(". "));
    for (QString& sentence : sentences) {
        QStringList words = sentence.split(QLatin1Char(' '));
        for (qsizetype i = 0; i < words.size(); ++i) {
            words[i] = i == 0 ? capitalize(words[i]) : words[i].toLower();
        }
        sentence = words.join(QLatin1Char(' '));
    }
    return sentences.join(QStringLiteral(". "));
}

}  // namespace

QString capitalizeString(const QString& s) {
    // One pass when lower-casing keeps every unit in place: the whole text lower-cased, and
    // the first unit of each sentence upper-cased when a single-unit mapping does it.
    QString out = s.toLower();
    if (out.size() != s.size()) return capitalizeStringSlow(s);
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
                if (up.size() != 1 || c.isSurrogate()) return capitalizeStringSlow(s);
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

QString decodeHtmlEntities(const QString& s) {
    if (!s.contains(QLatin1Char('&'))) return s;
    static const QRegularExpression entity(
        QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|quot|apos|amp|lt|gt|nbsp);"));
    QString out;
    out.reserve(s.size());
    qsizetype last = 0;
    auto it = entity.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString body = m.captured(1);
        if (body.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
            const qulonglong cp = hex ? body.mid(2).toULongLong(&ok, 16) : body.mid(1).toULongLong(&ok, 10);
            if (ok && cp >= 1 && cp <= 0x10FFFF) {
                const char32_t c = static_cast<char32_t>(cp);
                out += QString::fromUcs4(&c, 1);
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
        } else {  // nbsp
            out += QLatin1Char(' ');
        }
    }
    out += QStringView(s).mid(last);
    return out;
}

}  // namespace tavirol::TextDisplay
