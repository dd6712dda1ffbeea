#pragma once
// Basic types of the object database: identities, errors, query values, and the way a
// C++ member type is stored in an SQLite column.
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "shared/utils/compact_optional.h"
#include "shared/utils/json.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// QString as a JSON string, so that embedded objects and lists can hold texts.
namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json& j, const QString& s) { j = s.toStdString(); }
    static void to_json(json& j, const QString& s) { j = s.toStdString(); }
    template <class J>
    static void from_json(const J& j, QString& s) {
        s = j.is_string() ? QString::fromStdString(j.template get<std::string>()) : QString();
    }
};
}  // namespace nlohmann

namespace tavirol::isar {

using Id = std::int64_t;
using tavirol::Json;  // the project-wide JSON type, also as isar::Json

// The id a new record carries until its first save: the database assigns the next id.
inline constexpr Id kAutoIncrement = std::numeric_limits<std::int64_t>::min();

// Every failure of the layer (opening, a statement, a constraint, a misuse). The text is
// the detail for the log; the key shown to the user is the unknown-error one.
class IsarError : public AppError {
public:
    using AppError::AppError;
};

// A save broke a unique index that does not replace on conflict.
class IsarUniqueViolation : public IsarError {
public:
    using IsarError::IsarError;
};

// How an SQLite column holds a value.
enum class ColumnKind { Integer, Real, Text };

enum class Case { Sensitive, Insensitive };

// A value bound to a query parameter. Integers cover bool, integers, dates (microseconds)
// and enumerations stored as numbers; texts are bound as UTF-8.
class Value {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, QString>;

    Value() = default;
    Value(std::nullopt_t) {}  // NOLINT: implicit on purpose
    template <class I>
        requires std::is_integral_v<I>
    Value(I v) : v_(static_cast<std::int64_t>(v)) {}  // NOLINT
    template <class F>
        requires std::is_floating_point_v<F>
    Value(F v) : v_(static_cast<double>(v)) {}  // NOLINT
    Value(QString v) : v_(std::move(v)) {}  // NOLINT
    Value(const char* v) : v_(QString::fromUtf8(v)) {}  // NOLINT
    Value(const std::string& v) : v_(QString::fromStdString(v)) {}  // NOLINT
    Value(Instant v) : v_(v.micros) {}  // NOLINT
    template <class X>
    Value(const std::optional<X>& v) {  // NOLINT
        if (v) *this = Value(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Storage& storage() const { return v_; }

private:
    Storage v_;
};

// Binds a value to a statement parameter (1-based).
void bindValue(sqlite3_stmt* stmt, int index, const Value& value);

// The folded form used by case-insensitive comparisons and indexes (full Unicode case
// folding, so "ÄBC" and "äbc" fold alike).
QString foldCase(const QString& text);

// ---- How member types are stored -------------------------------------------------------
// StoreTraits<S> knows the column kind of S, how to bind it and how to read it from a
// column that is not NULL. std::optional<S> (and CompactOptional<S>) stores NULL for nullopt.
//
// `read` gives nothing for a damaged value, one that S cannot hold: a text or a fraction in
// an integer column, an integer beyond S's range, a real beyond a float's range, text that
// is not JSON. The schema then reads the property as its declared default, as for NULL.
// `readValue` is the same read of the column's value, taken once per column of a row
// (sqlite3_column_value): a row's readers then ask the value for its type and content
// instead of looking the column up in the statement for each question. The value is the
// statement's own until the next step, and the handle is used by one thread at a time.

namespace detail {
// The column as an integer of type I: an INTEGER inside I's range, or a REAL without
// fraction inside it (a table written without column affinity); nothing otherwise.
template <class I>
std::optional<I> readInteger(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(value);
            if (std::in_range<I>(v)) return static_cast<I>(v);
            return std::nullopt;
        }
        case SQLITE_FLOAT: return json::exactInteger<I>(Json(sqlite3_value_double(value)));
        default: return std::nullopt;
    }
}
template <class I>
std::optional<I> readInteger(sqlite3_stmt* s, int c) {
    return readInteger<I>(sqlite3_column_value(s, c));
}
// The bytes of a text value (none for a value SQLite could not turn into text).
inline std::string_view textOf(sqlite3_value* value) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return std::string_view(p ? p : "", p ? static_cast<std::size_t>(sqlite3_value_bytes(value)) : 0);
}
}  // namespace detail

template <class S, class = void>
struct StoreTraits;  // no storage for this type: use a getter/setter property or embedded()

template <>
struct StoreTraits<bool> {
    static constexpr ColumnKind kind = ColumnKind::Integer;
    static void bind(sqlite3_stmt* s, int i, bool v) { sqlite3_bind_int(s, i, v ? 1 : 0); }
    static std::optional<bool> readValue(sqlite3_value* value, int) {
        const auto v = detail::readInteger<std::int64_t>(value);
        if (!v) return std::nullopt;
        return *v != 0;
    }
    static std::optional<bool> read(sqlite3_stmt* s, int c) { return readValue(sqlite3_column_value(s, c), c); }
};

template <class I>
struct StoreTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr ColumnKind kind = ColumnKind::Integer;
    static void bind(sqlite3_stmt* s, int i, I v) { sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(v)); }
    static std::optional<I> readValue(sqlite3_value* value, int) { return detail::readInteger<I>(value); }
    static std::optional<I> read(sqlite3_stmt* s, int c) { return detail::readInteger<I>(s, c); }
};

template <class F>
struct StoreTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr ColumnKind kind = ColumnKind::Real;
    static void bind(sqlite3_stmt* s, int i, F v) { sqlite3_bind_double(s, i, static_cast<double>(v)); }
    static std::optional<F> read(sqlite3_stmt* s, int c) { return readValue(sqlite3_column_value(s, c), c); }
    static std::optional<F> readValue(sqlite3_value* value, int) {
        const int type = sqlite3_value_type(value);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
        const double d = sqlite3_value_double(value);
        // A finite double beyond F's range has no F value (the conversion is undefined).
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<F>::max())) return std::nullopt;
        return static_cast<F>(d);
    }
};

// Appends the UTF-8 bytes QString::toUtf8 gives for `text` to `out`; ASCII text is copied
// as it is, without a converted copy of its own.
void appendUtf8(std::string& out, QStringView text);

template <>
struct StoreTraits<QString> {
    static constexpr ColumnKind kind = ColumnKind::Text;
    static void bind(sqlite3_stmt* s, int i, const QString& v) {
        // SQLite copies the bytes, so one buffer per thread serves every bind.
        thread_local std::string bytes;
        bytes.clear();
        appendUtf8(bytes, v);
        sqlite3_bind_text(s, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    // A short text equal to the one this thread last read from the same column position
    // shares that text's storage: the user id, the language codes and the pair of every
    // term of a course are one allocation each instead of one per record.
    static std::optional<QString> read(sqlite3_stmt* s, int c) { return readValue(sqlite3_column_value(s, c), c); }
    static std::optional<QString> readValue(sqlite3_value* value, int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        return readSharingRepeats(p, bytes, column);
    }
    static QString readSharingRepeats(const char* p, int bytes, int column);
};

template <>
struct StoreTraits<std::string> {
    static constexpr ColumnKind kind = ColumnKind::Text;
    static void bind(sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    static std::optional<std::string> read(sqlite3_stmt* s, int c) { return readValue(sqlite3_column_value(s, c), c); }
    static std::optional<std::string> readValue(sqlite3_value* value, int) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
};

// Dates: microseconds since the epoch, UTC.
template <>
struct StoreTraits<Instant> {
    static constexpr ColumnKind kind = ColumnKind::Integer;
    static void bind(sqlite3_stmt* s, int i, Instant v) { sqlite3_bind_int64(s, i, v.micros); }
    static std::optional<Instant> read(sqlite3_stmt* s, int c) { return readValue(sqlite3_column_value(s, c), c); }
    static std::optional<Instant> readValue(sqlite3_value* value, int) {
        const auto micros = detail::readInteger<std::int64_t>(value);
        if (!micros) return std::nullopt;
        return Instant::fromMicros(*micros);
    }
};

// A free JSON value, stored as its text. Text that does not parse, or that nests deeper
// than json::kMaxNesting, reads as discarded.
template <>
struct StoreTraits<Json> {
    static constexpr ColumnKind kind = ColumnKind::Text;
    static void bind(sqlite3_stmt* s, int i, const Json& v) { StoreTraits<std::string>::bind(s, i, v.dump()); }
    static Json parse(sqlite3_stmt* s, int c) { return parseValue(sqlite3_column_value(s, c)); }
    static Json parseValue(sqlite3_value* value) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
        if (!p || json::nestedDeeperThan(std::string_view(p, size))) return Json(Json::value_t::discarded);
        return Json::parse(p, p + size, nullptr, false);
    }
    static std::optional<Json> read(sqlite3_stmt* s, int c) { return readValue(sqlite3_column_value(s, c), c); }
    static std::optional<Json> readValue(sqlite3_value* value, int) {
        Json j = parseValue(value);
        if (j.is_discarded()) return std::nullopt;
        return j;
    }
};

template <class S>
struct IsOptional : std::false_type {};
template <class S>
struct IsOptional<std::optional<S>> : std::true_type {
    using Inner = S;
};
// A CompactOptional is stored as the std::optional it stands for.
template <class S>
struct IsOptional<CompactOptional<S>> : std::true_type {
    using Inner = S;
};

// The stored type of S, without std::optional.
template <class S>
struct StorageBase {
    using type = S;
};
template <class S>
struct StorageBase<std::optional<S>> {
    using type = S;
};
template <class S>
struct StorageBase<CompactOptional<S>> {
    using type = S;
};

template <class S>
concept Storable = requires { StoreTraits<S>::kind; };

}  // namespace tavirol::isar
