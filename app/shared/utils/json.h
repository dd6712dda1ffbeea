#pragma once
// JSON in one place: the project-wide JSON type and the readers of object members.
//
// `Json` keeps the order of an object's keys and keeps integers apart from reals, which
// stored records and backend answers both rely on. Two families of readers:
// - strict readers (requiredString, optionalInt, boolOr, requireObject, ...) for answers
//   of the backend: a missing required key or a value of the wrong JSON type throws
//   JsonReadException;
// - lenient readers (storedText) for objects this application stored itself: a damaged
//   value reads as missing instead of failing the whole record.
#include "base/errors/app_error.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavirol {

using Json = nlohmann::ordered_json;

// A record reader met a missing required key or a value of the wrong JSON type.
class JsonReadException : public AppError {
public:
    explicit JsonReadException(const QString& message) : AppError(message) {}
};

namespace json {

inline QString str(const std::string& s) { return QString::fromStdString(s); }
inline std::string key(const QString& s) { return s.toStdString(); }

// The member under a key, or nullptr when the key is absent (or `object` is no object).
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

// Lenient: the text under `key` of a stored JSON object; nothing when it is absent or not
// a text (or `object` is no object). Never throws.
std::optional<QString> storedText(const Json& object, const char* key);

}  // namespace json

}  // namespace tavirol
