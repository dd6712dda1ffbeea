/*
 * JSON text grows by appending to one string. Each adder of an object calls member, which writes
 * the comma, the quoted key and the colon, and then appends the text of the value to the same
 * body. An array works alike but without keys. The body never holds the closing bracket, which
 * text() adds to a copy, so more can be added after text() has been read.
 */
#include "shared/utils/compact_json.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tavirol::compact_json {

namespace {

QString unicodeEscape(char16_t unit) {
    return QStringLiteral("\\u%1").arg(static_cast<unsigned>(unit), 4, 16, QLatin1Char('0'));
}

}  // namespace

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'"') out += QStringLiteral("\\\"");
        else if (c == u'\\') out += QStringLiteral("\\\\");
        else if (c < 0x20) {
            switch (c) {
                case u'\b': out += QStringLiteral("\\b"); break;
                case u'\t': out += QStringLiteral("\\t"); break;
                case u'\n': out += QStringLiteral("\\n"); break;
                case u'\f': out += QStringLiteral("\\f"); break;
                case u'\r': out += QStringLiteral("\\r"); break;
                default: out += unicodeEscape(c);
            }
        } else if (QChar::isHighSurrogate(c)) {
            // A valid pair is copied whole, and ++i steps over its low half, which would otherwise
            // be taken for a lone surrogate in the next round.
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += QChar(c);
                out += text.at(++i);
            } else {
                out += unicodeEscape(c);
            }
        } else if (QChar::isLowSurrogate(c)) {
            out += unicodeEscape(c);  // a low surrogate without its high one
        } else {
            out += QChar(c);
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString real(double value) {
    if (!std::isfinite(value)) return QStringLiteral("null");
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), ec == std::errc{} ? end - buffer.data() : 0);
    // The shortest form of 2.0 is "2", which gets ".0" here; "1e+30" has an exponent and stays as
    // it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

// Keys are not checked for duplicates: adding the same key twice writes two members.
Object& Object::member(const QString& key) {
    if (!first_) body_ += QLatin1Char(',');
    first_ = false;
    body_ += quoted(key);
    body_ += QLatin1Char(':');
    return *this;
}

Object& Object::add(const QString& key, const QString& value) {
    member(key).body_ += quoted(value);
    return *this;
}

Object& Object::add(const QString& key, const std::optional<QString>& value) {
    member(key).body_ += value ? quoted(*value) : QStringLiteral("null");
    return *this;
}

Object& Object::add(const QString& key, std::int64_t value) {
    member(key).body_ += QString::number(value);
    return *this;
}

Object& Object::add(const QString& key, std::optional<std::int64_t> value) {
    member(key).body_ += value ? QString::number(*value) : QStringLiteral("null");
    return *this;
}

Object& Object::add(const QString& key, bool value) {
    member(key).body_ += value ? QStringLiteral("true") : QStringLiteral("false");
    return *this;
}

Object& Object::addReal(const QString& key, double value) {
    member(key).body_ += real(value);
    return *this;
}

Object& Object::addRaw(const QString& key, const QString& json) {
    // The text goes in unchecked and unescaped, so it must be one complete JSON value for the
    // object to stay valid.
    member(key).body_ += json;
    return *this;
}

Array& Array::addRaw(const QString& json) {
    if (!first_) body_ += QLatin1Char(',');
    first_ = false;
    body_ += json;
    return *this;
}

}  // namespace tavirol::compact_json
