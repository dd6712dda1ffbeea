#pragma once
// A small writer of compact JSON text (no blanks between tokens) whose output is fixed
// byte for byte: texts that are hashed or compared as identities are built with it.
// Strings escape only the quotation mark, the backslash, characters below U+0020 (\b \t
// \n \f \r, else \u00xx in lower case) and lone surrogate code units (\uxxxx); every other
// character is written as it is. Keys keep the order in which they are added.
#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol::compact_json {

// The text as a JSON string, quotes included.
QString quoted(const QString& text);
// A real number in the shortest form that reads back to the same value, whole numbers
// with ".0" ("0.0", "1.5", "2.0"); a value that is not finite is written as null.
QString real(double value);

// One JSON object, written as its members are added.
class Object {
public:
    Object& add(const QString& key, const QString& value);
    Object& add(const QString& key, const std::optional<QString>& value);  // null when absent
    Object& add(const QString& key, const char* value) { return add(key, QString::fromUtf8(value)); }
    Object& add(const QString& key, std::int64_t value);
    Object& add(const QString& key, std::optional<std::int64_t> value);  // null when absent
    Object& add(const QString& key, int value) { return add(key, static_cast<std::int64_t>(value)); }
    Object& add(const QString& key, bool value);
    Object& addReal(const QString& key, double value);
    // A member whose value is JSON text already.
    Object& addRaw(const QString& key, const QString& json);
    QString text() const { return body_ + QLatin1Char('}'); }

private:
    Object& member(const QString& key);
    QString body_ = QStringLiteral("{");
    bool first_ = true;
};

// One JSON array of texts that are JSON already.
class Array {
public:
    Array& addRaw(const QString& json);
    QString text() const { return body_ + QLatin1Char(']'); }

private:
    QString body_ = QStringLiteral("[");
    bool first_ = true;
};

}  // namespace tavirol::compact_json
