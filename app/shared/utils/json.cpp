/*
 * Reads typed values out of JSON objects. The lookups member and present return pointers into the
 * object, and the typed readers build on them: they settle absence first, then the JSON type, then
 * the range, and their errors name the key. storedText takes the same lookup but answers with
 * nothing instead of throwing. nestedDeeperThan works on raw text, before a parsed value exists.
 */
#include "shared/utils/json.h"

#include <cmath>

namespace tavirol::json {

QString typeName(const Json& value) { return QString::fromLatin1(value.type_name()); }

// The pointer aims into `object` itself, so it must not be used after that object is changed or
// destroyed.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* present(const Json& object, const char* key) {
    const Json* m = member(object, key);
    return (m && !m->is_null()) ? m : nullptr;
}

namespace {

JsonReadException wrongType(const char* key, const char* expected, const Json& got) {
    return JsonReadException(QStringLiteral("\"%1\" must be %2, not %3")
                                 .arg(QString::fromLatin1(key), QString::fromLatin1(expected), typeName(got)));
}

JsonReadException missing(const char* key) {
    return JsonReadException(QStringLiteral("missing required \"%1\"").arg(QString::fromLatin1(key)));
}

JsonReadException outOfRange(const char* key, const Json& got) {
    return JsonReadException(QStringLiteral("\"%1\" is out of range: %2")
                                 .arg(QString::fromLatin1(key), QString::fromStdString(got.dump())));
}

std::int64_t integerMember(const Json& m, const char* key) {
    // is_number_integer also holds for unsigned values, so 2^64 - 1 passes here and fails below as
    // out of range, while 3.0 already fails here as the wrong type.
    if (!m.is_number_integer()) throw wrongType(key, "an integer", m);
    if (const auto v = exactInteger<std::int64_t>(m)) return *v;
    throw outOfRange(key, m);
}

}  // namespace

QString requiredString(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) throw missing(key);
    if (!m->is_string()) throw wrongType(key, "a text", *m);
    return str(m->get<std::string>());
}

std::optional<QString> optionalString(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) return std::nullopt;
    if (!m->is_string()) throw wrongType(key, "a text", *m);
    return str(m->get<std::string>());
}

QString stringOr(const Json& object, const char* key, const QString& fallback) {
    // The fallback covers only an absent or null member; a value of another type still throws.
    return optionalString(object, key).value_or(fallback);
}

std::int64_t requiredInt(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) throw missing(key);
    return integerMember(*m, key);
}

std::optional<std::int64_t> optionalInt(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) return std::nullopt;
    return integerMember(*m, key);
}

std::optional<std::int64_t> optionalNumberTrunc(const Json& object, const char* key) {
    const Json* m = present(object, key);
    if (!m) return std::nullopt;
    if (!m->is_number()) throw wrongType(key, "a number", *m);
    // The fraction is cut before the range check: -2.7 gives -2, while 1e300 gives nothing and
    // ends in the error below.
    if (const auto v = integerPart<std::int64_t>(*m)) return *v;
    throw outOfRange(key, *m);
}

std::int64_t numberTruncOr(const Json& object, const char* key, std::int64_t fallback) {
    return optionalNumberTrunc(object, key).value_or(fallback);
}

bool boolOr(const Json& object, const char* key, bool fallback) {
    const Json* m = present(object, key);
    if (!m) return fallback;
    if (!m->is_boolean()) throw wrongType(key, "a boolean", *m);
    return m->get<bool>();
}

// Hands back the caller's own reference, so the result must not outlive the value passed in.
const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object())
        throw JsonReadException(
            QStringLiteral("%1 must be an object, not %2").arg(QString::fromLatin1(what), typeName(value)));
    return value;
}

std::vector<QString> textItems(const Json& array) {
    std::vector<QString> out;
    if (!array.is_array()) return out;
    for (const auto& item : array)
        if (item.is_string()) out.push_back(str(item.get<std::string>()));
    return out;
}

std::optional<QString> storedText(const Json& object, const char* key) {
    const Json* m = member(object, key);
    // An explicit null is no string either, so the plain member lookup is enough.
    if (!m || !m->is_string()) return std::nullopt;
    return str(m->get<std::string>());
}

// One pass over the bytes, without recursion or allocation. Bytes of multi-byte UTF-8 characters
// never equal a quote, backslash or bracket, so they need no decoding.
bool nestedDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    for (const char c : text) {
        if (inText) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the text.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inText = false;
            continue;
        }
        switch (c) {
            case '"': inText = true; break;
            case '[':
            case '{':
                // With limit 2, "[[[" returns at the third bracket and the rest is not read.
                if (++depth > limit) return true;
                break;
            case ']':
            case '}':
                // Stray closers must not push the depth below zero: with limit 1, "]][[" would
                // then end at 0 and pass, whereas here it reaches 2.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

}  // namespace tavirol::json
