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
// Numbers become integers only through the range-checked conversions below
// (exactInteger, integerPart): a real number outside the target type never reaches a cast.
#include "base/errors/app_error.h"

#include <QString>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Integer-valued members (a JSON integer; a real number is the wrong type). An integer
// beyond the 64-bit signed range (2^64 - 1) throws as well.
std::int64_t requiredInt(const Json& object, const char* key);
std::optional<std::int64_t> optionalInt(const Json& object, const char* key);

// Number-valued members read as their integer part (truncated toward zero). A number whose
// integer part lies outside the 64-bit signed range (1e300, -1e19) throws.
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

// ---- Numbers to integers, range-checked --------------------------------------------------

namespace detail {
// Whether a finite real with no fraction lies inside I. The upper bound 2^digits is exact
// in a double, so the comparison is exact for every integer type up to 64 bits.
template <std::integral I>
bool realFits(double whole) {
    return whole >= static_cast<double>(std::numeric_limits<I>::min()) &&
           whole < std::ldexp(1.0, std::numeric_limits<I>::digits);
}
}  // namespace detail

// The value as an I when it is a JSON integer, or a real without fraction, that I holds;
// nothing for a fraction, a value out of I's range, an infinity or anything but a number.
template <std::integral I>
std::optional<I> exactInteger(const Json& value) {
    if constexpr (std::is_same_v<I, bool>) {
        return std::nullopt;  // a boolean is no number
    } else {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (std::in_range<I>(u)) return static_cast<I>(u);
            return std::nullopt;
        }
        if (value.is_number_integer()) {
            const auto i = value.get<std::int64_t>();
            if (std::in_range<I>(i)) return static_cast<I>(i);
            return std::nullopt;
        }
        if (value.is_number_float()) {
            const double d = value.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d || !detail::realFits<I>(d)) return std::nullopt;
            return static_cast<I>(d);
        }
        return std::nullopt;
    }
}

// The integer part of a JSON number (truncated toward zero) when I holds it; nothing for a
// value out of I's range, an infinity or anything but a number.
template <std::integral I>
std::optional<I> integerPart(const Json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        const double whole = std::trunc(d);
        if (!detail::realFits<I>(whole)) return std::nullopt;
        return static_cast<I>(whole);
    }
    return exactInteger<I>(value);
}

// Lenient: the integer under `key` of a stored JSON object, as exactInteger reads it; nothing
// when it is absent, damaged (a fraction, out of range, not a number) or `object` is no
// object. Never throws.
template <std::integral I = std::int64_t>
std::optional<I> storedInteger(const Json& object, const char* key) {
    const Json* m = member(object, key);
    return m ? exactInteger<I>(*m) : std::nullopt;
}

// ---- Nesting ---------------------------------------------------------------------------------

// The deepest nesting of any real answer or stored value lies far below this.
inline constexpr int kMaxNesting = 256;

// Whether JSON text opens more than `limit` arrays and objects inside one another (brackets
// inside texts are skipped). Checked before parsing text from outside, so that nothing
// recursive (copying, dumping, comparing) ever meets a value deeper than the limit. The
// text need not be valid JSON.
bool nestedDeeperThan(std::string_view text, int limit = kMaxNesting);

}  // namespace json

}  // namespace tavirol
