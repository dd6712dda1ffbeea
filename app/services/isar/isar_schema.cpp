/*
 * Moves column values between records and SQLite: it binds rows encoded ahead to a statement,
 * decodes text columns, and reads and writes the JSON text of string lists without building a JSON
 * tree. The JSON readers accept only simple shapes and otherwise decline, leaving the text to the
 * full reader, while the list writer checks each text before escaping it. The schema part vets
 * names before they are stored and finds columns and links by name.
 */
#include "services/isar/isar_schema.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavirol::isar {

namespace {

// The last short text read on this thread at each of the first column positions.
struct RepeatedTextSlot {
    std::array<char, 48> bytes{};
    // No accepted text has size -1, so an unused slot can't match.
    int size = -1;
    QString text;
};
constexpr int kRepeatedTextColumns = 64;
// Must not exceed the size of the slot's byte array, since this limit is all that bounds the copy
// into it.
constexpr int kRepeatedTextMaxBytes = 48;

}  // namespace

void EncodedRow::bind(sqlite3_stmt* s, int first) const {
    int i = first;
    for (const Cell& c : cells_) {
        switch (c.kind) {
            case Kind::Null: sqlite3_bind_null(s, i); break;
            case Kind::Integer: sqlite3_bind_int64(s, i, c.integer); break;
            case Kind::Real: sqlite3_bind_double(s, i, c.real); break;
            case Kind::Text:
                // The pointer goes straight into the row's buffer, so the row may neither change
                // nor die before the step. An empty text still has a non-null pointer and binds as
                // '' rather than NULL.
                sqlite3_bind_text(s, i, bytes_.data() + c.offset, static_cast<int>(c.size), SQLITE_STATIC);
                break;
            case Kind::Deferred: break;
        }
        // Deferred cells use up a number too: with first = 2, the cells integer, deferred, text go
        // to parameters 2, none and 4, and the caller's binder fills 3.
        ++i;
    }
}

void appendUtf8(std::string& out, QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    char16_t any = 0;
    for (qsizetype k = 0; k < n; ++k) any |= p[k];
    // The OR of all units stays below 0x80 only if each one does, so a single test settles whether
    // plain narrowing is enough; one 0xE9 among ASCII letters sends the text to the full
    // conversion.
    if (any < 0x80) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n));
        for (qsizetype k = 0; k < n; ++k) out[at + static_cast<std::size_t>(k)] = static_cast<char>(p[k]);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString StoreTraits<QString>::readSharingRepeats(const char* p, int bytes, int column) {
    if (!p || bytes <= 0 || bytes > kRepeatedTextMaxBytes || column < 0 || column >= kRepeatedTextColumns) {
        return QString::fromUtf8(p, bytes);
    }
    // One set of slots per thread, so no lock is needed. A column position may serve different
    // statements; the byte comparison keeps the result right, and a mismatch merely replaces the
    // slot.
    thread_local std::array<RepeatedTextSlot, kRepeatedTextColumns> repeatedTextSlots;
    RepeatedTextSlot& slot = repeatedTextSlots[static_cast<std::size_t>(column)];
    // Returning the slot's QString shares its character data, so a run of equal values in a column
    // costs one conversion.
    if (slot.size == bytes && std::memcmp(slot.bytes.data(), p, static_cast<std::size_t>(bytes)) == 0) return slot.text;
    QString text = QString::fromUtf8(p, bytes);
    std::memcpy(slot.bytes.data(), p, static_cast<std::size_t>(bytes));
    slot.size = bytes;
    slot.text = text;
    return text;
}

namespace quick_json {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8Sequence(const unsigned char* p, const unsigned char* end) {
    // Needs p < end. ASCII bytes also give 0, so callers step over them before asking.
    const unsigned char c = p[0];
    // The bounds test comes first, so a sequence cut off at the end gives 0 without reading past
    // it.
    auto cont = [&](std::size_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    // Leads 0xC0 and 0xC1 could only start overlong forms, hence the range begins at 0xC2.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogates
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

bool isEmptyArray(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size() || text[i] != '[') return false;
    ++i;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size() || text[i] != ']') return false;
    ++i;
    while (i < text.size() && isBlank(text[i])) ++i;
    // Anything after the bracket disqualifies the text: " [ ] " passes, "[] x" doesn't.
    return i == text.size();
}

std::optional<std::vector<QString>> plainStringArray(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    auto skipBlanks = [&] {
        while (p < end && isBlank(static_cast<char>(*p))) ++p;
    };
    skipBlanks();
    if (p >= end || *p != '[') return std::nullopt;
    ++p;
    std::vector<QString> out;
    // Every element is one pair of quotes (an escaped quote sends the text to the full
    // reader), so the list is held at its length and not at the next doubling.
    out.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '"') / 2));
    skipBlanks();
    if (p < end && *p == ']') {
        ++p;
    } else {
        for (;;) {
            skipBlanks();
            if (p >= end || *p != '"') return std::nullopt;
            const auto* start = ++p;
            while (p < end && *p != '"') {
                // Since a backslash ends the quick path, the next quote byte is certain to be the
                // closing one.
                if (*p == '\\' || *p < 0x20) return std::nullopt;  // escapes and controls: the full reader
                if (*p < 0x80) {
                    ++p;
                    continue;
                }
                const std::size_t n = utf8Sequence(p, end);
                if (n == 0) return std::nullopt;
                p += n;
            }
            if (p >= end) return std::nullopt;
            // The bytes were validated above, so the conversion has nothing to replace.
            out.push_back(QString::fromUtf8(reinterpret_cast<const char*>(start), p - start));
            ++p;  // the closing quote
            skipBlanks();
            if (p < end && *p == ',') {
                // Back at the top a quote is required, so a trailing comma as in ["a",] gives
                // none.
                ++p;
                continue;
            }
            if (p < end && *p == ']') {
                ++p;
                break;
            }
            return std::nullopt;
        }
    }
    skipBlanks();
    if (p != end) return std::nullopt;
    return out;
}

bool isWellFormedUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t n = utf8Sequence(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

void appendString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Unescaped bytes are copied in runs: for a"b the quote at index 1 flushes "a" and moves the
    // run to 2, and the append after the loop adds "b".
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(utf8.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(utf8.data() + run, utf8.size() - run);
    out += '"';
}

bool writeStringArray(const std::vector<QString>& texts, std::string& out) {
    out += '[';
    // Kept between calls so that its capacity is reused; it is cleared for each text.
    thread_local std::string utf8;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        utf8.clear();
        appendUtf8(utf8, texts[i]);
        // appendString escapes but doesn't validate, so this check has to precede it.
        if (!isWellFormedUtf8(utf8)) return false;
        if (i) out += ',';
        appendString(out, utf8);
    }
    out += ']';
    return true;
}

}  // namespace quick_json

// The check reads the member because the parameter has already been moved from.
SchemaInfo::SchemaInfo(std::string name) : name_(std::move(name)) { checkIdentifier(name_); }

void SchemaInfo::checkIdentifier(std::string_view name) {
    // The empty test short-circuits before name[0] is read. "_2" passes, "2nd" doesn't.
    bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name) {
        // Explicit ASCII ranges keep the result independent of the locale and refuse any non-ASCII
        // byte.
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!ok) throw IsarError("not a plain identifier: " + std::string(name));
}

void SchemaInfo::addColumn(std::string name, ColumnKind kind) {
    checkIdentifier(name);
    // "id" is reserved for the record's identity, which is not in the column list. Both checks
    // throw before the list changes, and a schema adds its binder, encoder and reader only
    // afterwards, so their positions stay aligned with the columns.
    if (name == "id" || columnIndex(name) >= 0) throw IsarError("duplicate property " + name + " in " + name_);
    columns_.push_back(ColumnInfo{std::move(name), kind});
}

int SchemaInfo::columnIndex(std::string_view property) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name == property) return static_cast<int>(i);
    }
    return -1;
}

// The pointer refers into the link list, so adding another link may invalidate it; null means no
// such link.
const LinkInfo* SchemaInfo::findLink(std::string_view name) const {
    for (const auto& l : links_) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

}  // namespace tavirol::isar
