#pragma once
// JSON helpers shared by the backend clients: the project-wide JSON alias, the failures
// that readers and operations raise, typed readers of object members, ISO-8601 instants
// and Base64 bytes.
#include "core/time/instant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavirol {

using Json = nlohmann::ordered_json;

// An answer whose shape is not what an operation expects (a list where an object belongs).
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A record reader met a missing required key or a value of the wrong JSON type.
class JsonReadException : public std::runtime_error {
public:
    explicit JsonReadException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A precondition of the caller's request does not hold (for example an empty batch).
class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(const QString& message) : std::invalid_argument(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A client cannot be set up or used in its current state (for example a missing base address).
class StateException : public std::logic_error {
public:
    explicit StateException(const QString& message) : std::logic_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

namespace json {

inline QString str(const std::string& s) { return QString::fromStdString(s); }
inline std::string key(const QString& s) { return s.toStdString(); }

// The member under a key, or nullptr when the key is absent.
const Json* member(const Json& object, const char* key);
// The member under a key, or nullptr when it is absent or null.
const Json* present(const Json& object, const char* key);

// Text-valued members.
QString requiredString(const Json& object, const char* key);
std::optional<QString> optionalString(const Json& object, const char* key);  // absent or null: nothing
QString stringOr(const Json& object, const char* key, const QString& fallback);

// Integer-valued members (a JSON integer; a real number is the wrong type).
std::int64_t requiredInt(const Json& object, const char* key);
std::optional<std::int64_t> optionalInt(const Json& object, const char* key);

// Number-valued members read as their integer part (truncated toward zero).
std::optional<std::int64_t> optionalNumberTrunc(const Json& object, const char* key);
std::int64_t numberTruncOr(const Json& object, const char* key, std::int64_t fallback);

// Boolean members; absent or null give the fallback.
bool boolOr(const Json& object, const char* key, bool fallback);

// Must be a JSON object, else a reading failure naming what was read.
const Json& requireObject(const Json& value, const char* what);

// The text items of a JSON array, other items dropped.
std::vector<QString> textItems(const Json& array);

QString typeName(const Json& value);

}  // namespace json

namespace iso8601 {
// Parses an ISO-8601 date-time ("2024-05-01T10:00:00Z", "2024-05-01T10:00:00.123456+02:00",
// "2024-05-01 10:00:00"); a text without zone is local time. Nothing when it does not parse.
std::optional<Instant> parse(const QString& text);
// UTC form with milliseconds, and microseconds when they are not zero: "2024-05-01T10:00:00.000Z".
QString toUtcString(Instant instant);
}  // namespace iso8601

namespace base64 {
// Standard alphabet (RFC 4648); an empty text gives an empty byte list.
QByteArray decode(const QString& text);
}  // namespace base64

}  // namespace tavirol
