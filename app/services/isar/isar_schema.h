#pragma once
// The schema of one collection, written once next to its record:
//
//   const isar::CollectionSchema<FeatureReveal>& FeatureReveal::isarSchema() {
//       static const auto schema = isar::CollectionSchema<FeatureReveal>("FeatureReveal", &FeatureReveal::id)
//           .property("codeString", &FeatureReveal::codeString)
//           .property("userId", &FeatureReveal::userId)
//           .index("userId", {{"userId"}});
//       return schema;
//   }
//
// Each scalar property is one column. Embedded objects and lists are one JSON text column.
// A column that is NULL (a row written before the property existed, or a nullable value)
// reads as the declared "when missing" value. Links live in link tables of their own.
#include "services/isar/isar_types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavirol::isar {

// Quick readers of the stored JSON of lists, for the common shapes; each gives none for any
// other text, which then goes through the full JSON reader (so the result is the same).
namespace quick_json {
// Whether the text is an empty array ("[]", blanks allowed).
bool isEmptyArray(std::string_view text);
// An array of plain strings: no escapes, no control characters, well-formed UTF-8.
std::optional<std::vector<QString>> plainStringArray(std::string_view text);

// Writers of the JSON text Json(value).dump() gives, byte for byte, without building JSON.
// Whether the text is well-formed UTF-8 (what the JSON writer requires of its strings).
bool isWellFormedUtf8(std::string_view text);
// Appends a JSON string of well-formed UTF-8 text, escaped as the JSON writer escapes.
void appendString(std::string& out, std::string_view utf8);
// The JSON text of a list of texts; false (and `out` left unspecified) when a text holds
// something the JSON writer would refuse.
bool writeStringArray(const std::vector<QString>& texts, std::string& out);
}  // namespace quick_json

// Quick forms of an embedded property's JSON text. `write` gives the text Json(value).dump()
// gives, or false to leave it to the JSON writer; `read` gives the value the JSON reader would
// give, or none to leave it to the JSON reader.
template <class M>
struct EmbeddedText {
    bool (*write)(const M&, std::string&) = nullptr;
    std::optional<M> (*read)(std::string_view) = nullptr;
};

template <class M>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

// The value an embedded member is written from and read into: the member's own type, or for
// a CompactVector the std::vector it reads as.
template <class M>
struct EmbeddedValue {
    using type = M;
};
template <class E>
struct EmbeddedValue<CompactVector<E>> {
    using type = std::vector<E>;
};

struct ColumnInfo {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
};

struct IndexPart {
    std::string property;               // a stored property name
    Case caseMode = Case::Sensitive;    // Insensitive indexes the folded text
};

struct IndexInfo {
    std::string name;
    std::vector<IndexPart> parts;
    bool unique = false;
    bool replace = false;  // unique only: a save that conflicts deletes the stored record
    std::string where;     // a partial index: the fixed SQL predicate of the rows it holds
};

struct LinkInfo {
    std::string name;
    std::string target;  // the target collection's name
    bool many = false;
};

// The type-free part of a schema: what the database needs to build tables and queries.
class SchemaInfo {
public:
    virtual ~SchemaInfo() = default;

    const std::string& name() const { return name_; }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    const std::vector<IndexInfo>& indexes() const { return indexes_; }
    const std::vector<LinkInfo>& links() const { return links_; }

    // The position of a stored property among the columns, -1 when unknown.
    int columnIndex(std::string_view property) const;
    const LinkInfo* findLink(std::string_view name) const;

    // Throws unless the name is a plain identifier (letters, digits, "_", not starting
    // with a digit). Schema names end up in SQL text, so nothing else is accepted.
    static void checkIdentifier(std::string_view name);

protected:
    explicit SchemaInfo(std::string name);
    void addColumn(std::string name, ColumnKind kind);

    std::string name_;
    std::vector<ColumnInfo> columns_;
    std::vector<IndexInfo> indexes_;
    std::vector<LinkInfo> links_;
};

// The column values of one record, made ahead into the values a statement is given (texts as
// UTF-8 bytes), so that a write binds them without converting anything; see
// CollectionSchema::encode. One buffer holds every text; a row is bound as it is, and must
// outlive the statement's step.
class EncodedRow {
public:
    void addNull() { cells_.push_back({Kind::Null, 0, 0.0, 0, 0}); }
    void addInteger(std::int64_t v) { cells_.push_back({Kind::Integer, v, 0.0, 0, 0}); }
    void addReal(double v) { cells_.push_back({Kind::Real, 0, v, 0, 0}); }
    void addText(std::string_view utf8) {
        const std::size_t at = bytes_.size();
        bytes_.append(utf8);
        cells_.push_back({Kind::Text, 0, 0.0, at, utf8.size()});
    }
    void addText(QStringView text) {
        const std::size_t at = bytes_.size();
        appendUtf8(bytes_, text);
        cells_.push_back({Kind::Text, 0, 0.0, at, bytes_.size() - at});
    }
    // A column left to its binder at the write (a value that may change until then).
    void addDeferred() {
        deferred_.push_back(cells_.size());
        cells_.push_back({Kind::Deferred, 0, 0.0, 0, 0});
    }
    std::size_t size() const { return cells_.size(); }
    // Binds the values to parameters first, first + 1, ... without copies of the texts; the
    // deferred columns are left unbound.
    void bind(sqlite3_stmt* s, int first) const;
    // The positions of the deferred columns, ascending.
    const std::vector<std::size_t>& deferred() const { return deferred_; }

private:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, Deferred };
    struct Cell {
        Kind kind;
        std::int64_t integer;
        double real;
        std::size_t offset, size;
    };
    std::vector<Cell> cells_;
    std::vector<std::size_t> deferred_;
    std::string bytes_;
};

namespace detail {
// The value StoreTraits<S>::bind binds for `v`, added to `row`.
template <class S>
void encodeStored(EncodedRow& row, const S& v) {
    if constexpr (std::is_same_v<S, bool>) {
        row.addInteger(v ? 1 : 0);
    } else if constexpr (std::is_integral_v<S>) {
        row.addInteger(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_floating_point_v<S>) {
        row.addReal(static_cast<double>(v));
    } else if constexpr (std::is_same_v<S, QString>) {
        row.addText(QStringView(v));
    } else if constexpr (std::is_same_v<S, std::string>) {
        row.addText(std::string_view(v));
    } else if constexpr (std::is_same_v<S, Instant>) {
        row.addInteger(v.micros);
    } else if constexpr (std::is_same_v<S, Json>) {
        row.addText(std::string_view(v.dump()));
    } else {
        static_assert(sizeof(S) == 0, "no encoding for this stored type");
    }
}
}  // namespace detail

template <class T>
class CollectionSchema : public SchemaInfo {
public:
    using Binder = std::function<void(const T&, sqlite3_stmt*, int)>;
    // Adds the value its binder binds to a row made ahead.
    using Encoder = std::function<void(const T&, EncodedRow&)>;
    // Reads one column's value into the record; the value may be NULL. The position is the
    // column's in the statement (the shared texts of repeated values are kept by position).
    using Reader = std::function<void(T&, sqlite3_value*, int)>;

    // A collection whose identity is the member `id` (kAutoIncrement until the first save).
    CollectionSchema(std::string name, Id T::*id) : SchemaInfo(std::move(name)), id_(id) {}

    // A member of a storable type (bool, integers, double, QString, std::string, Instant,
    // Json, or std::optional of one of them). A NULL column, or a damaged value the type
    // cannot hold (see StoreTraits), reads as `whenMissing` (the value-initialised type
    // unless given; nullopt for optionals).
    template <class M>
        requires Storable<M> || (IsOptional<M>::value && Storable<typename IsOptional<M>::Inner>)
    CollectionSchema& property(std::string name, M T::*member, std::type_identity_t<M> whenMissing = M{}) {
        return property(
            std::move(name), [member](const T& r) -> const M& { return r.*member; },
            [member, whenMissing](T& r, std::optional<M> v) { r.*member = v ? std::move(*v) : whenMissing; });
    }

    // A computed property: `get(const T&)` gives a storable value S, `set(T&, std::optional<S>)`
    // gets nullopt when the column is NULL. Enumerations use this form:
    //   .property("source", [](const WordIsar& w) { return toStored(w.source); },
    //             [](WordIsar& w, std::optional<int> b) { w.source = fromStored(b.value_or(-1)); })
    template <class Get, class Set>
        requires(!std::is_member_pointer_v<Get> && std::is_invocable_v<Get, const T&>)
    CollectionSchema& property(std::string name, Get get, Set set) {
        using S = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
        using Base = typename StorageBase<S>::type;
        static_assert(Storable<Base>, "the getter must give a storable type");
        addColumn(std::move(name), StoreTraits<Base>::kind);
        binders_.push_back([get](const T& r, sqlite3_stmt* s, int i) {
            const auto& v = get(r);
            if constexpr (IsOptional<S>::value) {
                if (!v) {
                    sqlite3_bind_null(s, i);
                    return;
                }
                StoreTraits<Base>::bind(s, i, *v);
            } else {
                StoreTraits<Base>::bind(s, i, v);
            }
        });
        encoders_.push_back([get](const T& r, EncodedRow& row) {
            const auto& v = get(r);
            if constexpr (IsOptional<S>::value) {
                if (!v) {
                    row.addNull();
                    return;
                }
                detail::encodeStored<Base>(row, *v);
            } else {
                detail::encodeStored<Base>(row, v);
            }
        });
        readers_.push_back([set](T& r, sqlite3_value* value, int c) {
            // NULL and a damaged value both read as missing: the declared default.
            std::optional<Base> v;
            if (sqlite3_value_type(value) != SQLITE_NULL) v = StoreTraits<Base>::readValue(value, c);
            if (v) set(r, std::optional<S>(S(std::move(*v))));
            else set(r, std::optional<S>{});
        });
        return *this;
    }

    // An embedded object or a list (anything nlohmann::ordered_json converts both ways),
    // stored as JSON text. std::optional<M> stores NULL for nullopt. A NULL or unreadable
    // column reads as `whenMissing` (the value-initialised type unless given). A
    // CompactVector<E> member is stored as the std::vector<E> it reads as.
    template <class M>
    CollectionSchema& embedded(std::string name, M T::*member, std::type_identity_t<M> whenMissing = M{},
                               EmbeddedText<typename EmbeddedValue<M>::type> quick = {}) {
        using V = typename EmbeddedValue<M>::type;
        addColumn(std::move(name), ColumnKind::Text);
        if constexpr (std::is_same_v<V, std::vector<QString>>) {
            if (!quick.write) quick.write = &quick_json::writeStringArray;
        }
        binders_.push_back([member, write = quick.write](const T& r, sqlite3_stmt* s, int i) {
            const V& v = r.*member;
            if constexpr (IsOptional<V>::value) {
                if (!v) {
                    sqlite3_bind_null(s, i);
                    return;
                }
            }
            if constexpr (IsVector<V>::value) {
                if (v.empty()) {
                    sqlite3_bind_text(s, i, "[]", 2, SQLITE_STATIC);
                    return;
                }
            }
            if (write) {
                std::string text;
                if (write(v, text)) {
                    StoreTraits<std::string>::bind(s, i, text);
                    return;
                }
            }
            StoreTraits<std::string>::bind(s, i, Json(v).dump());
        });
        encoders_.push_back([member, write = quick.write](const T& r, EncodedRow& row) {
            const V& v = r.*member;
            if constexpr (IsOptional<V>::value) {
                if (!v) {
                    row.addNull();
                    return;
                }
            }
            if constexpr (IsVector<V>::value) {
                if (v.empty()) {
                    row.addText(std::string_view("[]"));
                    return;
                }
            }
            if (write) {
                std::string text;
                if (write(v, text)) {
                    row.addText(std::string_view(text));
                    return;
                }
            }
            row.addText(std::string_view(Json(v).dump()));
        });
        readers_.push_back([member, whenMissing, read = quick.read](T& r, sqlite3_value* stored, int) {
            if (sqlite3_value_type(stored) == SQLITE_NULL) {
                r.*member = whenMissing;
                return;
            }
            if (read) {
                if (auto value = read(detail::textOf(stored))) {
                    r.*member = std::move(*value);
                    return;
                }
            }
            if constexpr (IsVector<V>::value) {
                // Most stored lists are empty or hold plain texts: read without building JSON.
                const std::string_view text = detail::textOf(stored);
                if (quick_json::isEmptyArray(text)) {
                    r.*member = M{};
                    return;
                }
                if constexpr (std::is_same_v<V, std::vector<QString>>) {
                    if (auto texts = quick_json::plainStringArray(text)) {
                        r.*member = std::move(*texts);
                        return;
                    }
                }
            }
            Json j = StoreTraits<Json>::parseValue(stored);
            try {
                if (j.is_discarded()) throw IsarError("unreadable JSON");
                r.*member = j.template get<V>();
            } catch (const std::exception&) {
                r.*member = whenMissing;  // a damaged value reads as missing, the row stays readable
            }
        });
        return *this;
    }

    // An index over one or more properties (in order). Case::Insensitive parts index the
    // folded text; queries with Case::Insensitive on that property use it.
    CollectionSchema& index(std::string name, std::vector<IndexPart> parts, bool unique = false,
                            bool replace = false) {
        checkIdentifier(name);
        for (const auto& p : parts) {
            if (columnIndex(p.property) < 0) throw IsarError("index on an unknown property: " + p.property);
        }
        indexes_.push_back(IndexInfo{std::move(name), std::move(parts), unique, unique && replace});
        return *this;
    }

    // A partial index: only the rows that pass `where` are in it, so listing them
    // (Collection::idsInPartialIndex) reads the index alone and costs next to nothing
    // while few rows pass. `where` is fixed SQL over the stored column names written by
    // the schema, never text built from data; it must be deterministic.
    // A unique partial index only keeps the rows that pass apart (with `replace`, saving a
    // record that passes deletes the passing records of its key; one that does not pass
    // conflicts with nothing).
    CollectionSchema& partialIndex(std::string name, std::vector<IndexPart> parts, std::string where,
                                   bool unique = false, bool replace = false) {
        if (where.empty() || where.find(';') != std::string::npos) throw IsarError("bad partial index predicate");
        index(std::move(name), std::move(parts), unique, replace);
        indexes_.back().where = std::move(where);
        return *this;
    }

    // A link to one record of `target` (by collection name).
    CollectionSchema& link(std::string name, std::string target) {
        checkIdentifier(name);
        checkIdentifier(target);
        links_.push_back(LinkInfo{std::move(name), std::move(target), false});
        return *this;
    }
    // A link to any number of records of `target`.
    CollectionSchema& links(std::string name, std::string target) {
        checkIdentifier(name);
        checkIdentifier(target);
        links_.push_back(LinkInfo{std::move(name), std::move(target), true});
        return *this;
    }

    Id idOf(const T& r) const { return r.*id_; }
    void setId(T& r, Id id) const { r.*id_ = id; }
    const std::vector<Binder>& binders() const { return binders_; }
    const std::vector<Reader>& readers() const { return readers_; }
    // The values the binders bind for `r`, in column order (the id not among them); made on
    // any thread, for a write that binds them later (Collection::putAllOf).
    // `deferred`: the positions (ascending) of columns left to their binders at the write.
    EncodedRow encode(const T& r, const std::vector<int>& deferred = {}) const {
        EncodedRow row;
        auto next = deferred.begin();
        for (std::size_t i = 0; i < encoders_.size(); ++i) {
            if (next != deferred.end() && *next == static_cast<int>(i)) {
                row.addDeferred();
                ++next;
            } else {
                encoders_[i](r, row);
            }
        }
        return row;
    }

private:
    Id T::*id_;
    std::vector<Binder> binders_;
    std::vector<Encoder> encoders_;
    std::vector<Reader> readers_;
};

}  // namespace tavirol::isar
