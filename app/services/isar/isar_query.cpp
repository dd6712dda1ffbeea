// The query compiler: conditions and the SQL they become (WHERE and ORDER BY text with
// bound parameters).
#include "services/isar/isar_query.h"

#include "services/isar/isar.h"
#include "services/isar/isar_sql.h"

namespace tavirol::isar {

namespace {

// Folds text and passes null, numbers and other values through unchanged. A case-insensitive
// comparison needs both sides folded: this handles the bound value, and isar_fold() in the SQL
// handles the column.
Value foldValue(const Value& v) {
    if (const auto* s = std::get_if<QString>(&v.storage())) return Value(foldCase(*s));
    return v;
}

using sql::quote;

}  // namespace

// ---- conditions ------------------------------------------------------------------------

Condition Condition::make(Op op, std::string name, std::vector<Value> values, Case c) {
    // Sets only what every kind of condition shares. Bounds and children keep their defaults until
    // the calling factory overwrites them.
    Condition cond;
    cond.op_ = op;
    cond.name_ = std::move(name);
    cond.values_ = std::move(values);
    cond.case_ = c;
    return cond;
}

// A null value is allowed here: compile turns it into IS NULL, since "= NULL" is not true for any
// row in SQL.
Condition Condition::equalTo(std::string property, Value value, Case cs) {
    return make(Op::Equal, std::move(property), {std::move(value)}, cs);
}
Condition Condition::greaterThan(std::string property, Value value, bool include) {
    Condition c = make(Op::Greater, std::move(property), {std::move(value)});
    c.includeLower_ = include;
    return c;
}
Condition Condition::lessThan(std::string property, Value value, bool include) {
    Condition c = make(Op::Less, std::move(property), {std::move(value)});
    c.includeUpper_ = include;
    return c;
}
Condition Condition::between(std::string property, Value lower, Value upper, bool includeLower, bool includeUpper) {
    Condition c = make(Op::Between, std::move(property), {std::move(lower), std::move(upper)});
    c.includeLower_ = includeLower;
    c.includeUpper_ = includeUpper;
    return c;
}
Condition Condition::isNull(std::string property) { return make(Op::IsNull, std::move(property)); }
Condition Condition::isNotNull(std::string property) { return make(Op::IsNotNull, std::move(property)); }
Condition Condition::startsWith(std::string property, QString prefix, Case cs) {
    return make(Op::StartsWith, std::move(property), {Value(std::move(prefix))}, cs);
}
Condition Condition::endsWith(std::string property, QString suffix, Case cs) {
    return make(Op::EndsWith, std::move(property), {Value(std::move(suffix))}, cs);
}
Condition Condition::contains(std::string property, QString part, Case cs) {
    return make(Op::Contains, std::move(property), {Value(std::move(part))}, cs);
}
// An empty list is valid and matches no record.
Condition Condition::anyOf(std::string property, std::vector<Value> values, Case cs) {
    return make(Op::AnyOf, std::move(property), std::move(values), cs);
}
Condition Condition::idEqualTo(Id id) { return make(Op::IdEqual, {}, {Value(id)}); }
Condition Condition::idBetween(Id lower, Id upper) { return make(Op::IdBetween, {}, {Value(lower), Value(upper)}); }
Condition Condition::link(std::string link, Condition onTarget) {
    Condition c = make(Op::Link, std::move(link));
    // compile reads children()[0] for every Link, so exactly one child must be set. That is why
    // the overload without a target condition passes a default-built one.
    c.children_ = {std::move(onTarget)};
    return c;
}
Condition Condition::link(std::string link) { return Condition::link(std::move(link), Condition()); }
Condition Condition::linkIsNull(std::string link) { return make(Op::LinkIsNull, std::move(link)); }
Condition Condition::inPartialIndex(std::string index) { return make(Op::InPartialIndex, std::move(index)); }

// Joins without nesting: (a && b) && c becomes one And with three children, in their original
// order. The operands are taken by value, so their children can be moved out.
Condition operator&&(Condition a, Condition b) {
    // All is neutral in a conjunction and drops out, so a filter can be built up from an All
    // condition. Two All operands give All.
    if (a.op_ == Condition::Op::All) return b;
    if (b.op_ == Condition::Op::All) return a;
    Condition c;
    c.op_ = Condition::Op::And;
    for (Condition* x : {&a, &b}) {
        if (x->op_ == Condition::Op::And) {
            for (auto& ch : x->children_) c.children_.push_back(std::move(ch));
        } else {
            c.children_.push_back(std::move(*x));
        }
    }
    return c;
}
// Flattens as && does, but All is not dropped: it stays a child and compiles to "1", so the whole
// disjunction then holds for every record.
Condition operator||(Condition a, Condition b) {
    Condition c;
    c.op_ = Condition::Op::Or;
    for (Condition* x : {&a, &b}) {
        if (x->op_ == Condition::Op::Or) {
            for (auto& ch : x->children_) c.children_.push_back(std::move(ch));
        } else {
            c.children_.push_back(std::move(*x));
        }
    }
    return c;
}
Condition operator!(Condition a) {
    Condition c;
    c.op_ = Condition::Op::Not;
    c.children_ = {std::move(a)};
    return c;
}

// ---- query compilation -----------------------------------------------------------------

std::string Isar::compileWhere(const Table& table, const Condition& c, std::vector<Value>& params) const {
    // The counter is shared by the whole recursion, so aliases stay unique however deeply links
    // nest. The outer table must be called t0 in the statement, the alias compileOrder also
    // writes. Values are appended to params, so any already there belong to placeholders earlier
    // in the statement.
    int aliasCounter = 0;
    return compile(table, "t0", c, params, aliasCounter);
}

std::string Isar::compileOrder(const Table& table, const std::vector<SortBy>& sorts) const {
    std::string out = " ORDER BY ";
    for (const auto& s : sorts) {
        // Names cannot be bound as parameters, so each is checked against the schema before it
        // enters the SQL text.
        if (s.property != "id" && table.schema->columnIndex(s.property) < 0) {
            throw IsarError("unknown property " + s.property + " of " + table.schema->name());
        }
        // The trailing comma is always valid because the id term follows.
        out += "t0." + (s.property == "id" ? std::string("id") : quote(s.property)) + (s.descending ? " DESC, " : " ASC, ");
    }
    // The id breaks ties, giving records with equal sort values a fixed order. With no sorts the
    // result is " ORDER BY t0.id ASC".
    return out + "t0.id ASC";
}

std::string Isar::compile(const Table& table, const std::string& alias, const Condition& c,
                          std::vector<Value>& params, int& aliasCounter) const {
    using Op = Condition::Op;
    // Placeholders are positional: values must enter params in the order their "?" appears in the
    // text. An exception partway through can leave params partly filled.
    const SchemaInfo& s = *table.schema;
    auto column = [&](bool folded) {
        // The primary key is a column of every table, as in the order clause.
        if (c.name() == "id") return alias + ".id";
        if (s.columnIndex(c.name()) < 0) throw IsarError("unknown property " + c.name() + " of " + s.name());
        const std::string col = alias + "." + quote(c.name());
        return folded ? "isar_fold(" + col + ")" : col;
    };
    const bool ci = c.caseMode() == Case::Insensitive;
    auto param = [&](const Value& v) {
        params.push_back(ci ? foldValue(v) : v);
        return std::string("?");
    };
    switch (c.op()) {
        case Op::All: return "1";
        case Op::Equal:
            // This branch binds nothing, so the text must hold no placeholder either.
            if (c.values()[0].isNull()) return column(false) + " IS NULL";
            return column(ci) + " = " + param(c.values()[0]);
        case Op::Greater: return column(false) + (c.includeLower() ? " >= " : " > ") + param(c.values()[0]);
        case Op::Less: return column(false) + (c.includeUpper() ? " <= " : " < ") + param(c.values()[0]);
        case Op::Between: {
            const std::string col = column(false);
            // The lower bound gets its own statement because C++ does not fix the order in which
            // operands of + are evaluated. Bounds 3 and 7, lower included and upper not, give
            // "(col >= ? AND col < ?)" with 3 bound before 7.
            const std::string lo = col + (c.includeLower() ? " >= " : " > ") + param(c.values()[0]);
            return "(" + lo + " AND " + col + (c.includeUpper() ? " <= " : " < ") + param(c.values()[1]) + ")";
        }
        case Op::IsNull: return column(false) + " IS NULL";
        case Op::IsNotNull: return column(false) + " IS NOT NULL";
        // Comparing a substring instead of using LIKE keeps % and _ in the prefix as ordinary
        // characters. The prefix is bound twice, once for its length and once for the comparison:
        // "ab" takes two characters of "abc" and matches.
        case Op::StartsWith: {
            const std::string col = column(ci);
            const std::string p1 = param(c.values()[0]);
            const std::string p2 = param(c.values()[0]);
            return "(substr(" + col + ", 1, length(" + p1 + ")) = " + p2 + ")";
        }
        // A negative start counts from the end: "ing" takes the last three characters of "sing".
        // An empty suffix would give start 0, which does not yield an empty tail, so it has its
        // own branch matching every non-null value. The outer parentheses keep the OR from mixing
        // with surrounding conditions.
        case Op::EndsWith: {
            const std::string col = column(ci);
            const std::string p1 = param(c.values()[0]);
            const std::string p2 = param(c.values()[0]);
            const std::string p3 = param(c.values()[0]);
            return "(length(" + p1 + ") = 0 AND " + col + " IS NOT NULL OR substr(" + col + ", -length(" + p2 + ")) = " + p3 + ")";
        }
        // instr counts positions from 1 and returns 0 when the part is absent.
        case Op::Contains: return "(instr(" + column(ci) + ", " + param(c.values()[0]) + ") > 0)";
        case Op::AnyOf: {
            if (c.values().empty()) return "0";
            std::string out = column(ci) + " IN (";
            for (std::size_t i = 0; i < c.values().size(); ++i) out += (i ? ", " : "") + param(c.values()[i]);
            return out + ")";
        }
        case Op::IdEqual: params.push_back(c.values()[0]); return alias + ".id = ?";
        case Op::IdBetween:
            params.push_back(c.values()[0]);
            params.push_back(c.values()[1]);
            return "(" + alias + ".id BETWEEN ? AND ?)";
        case Op::And:
        case Op::Or: {
            // The neutral values: an empty And holds for every record, an empty Or for none.
            if (c.children().empty()) return c.op() == Op::And ? "1" : "0";
            std::string out = "(";
            for (std::size_t i = 0; i < c.children().size(); ++i) {
                if (i) out += c.op() == Op::And ? " AND " : " OR ";
                out += compile(table, alias, c.children()[i], params, aliasCounter);
            }
            return out + ")";
        }
        // A comparison with a null column yields NULL, and NOT NULL is still NULL. COALESCE makes
        // it 0 first, so negating "x > 5" also selects records whose x is null.
        case Op::Not: return "NOT COALESCE((" + compile(table, alias, c.children()[0], params, aliasCounter) + "), 0)";
        case Op::InPartialIndex: {
            // Fixed SQL of the schema over bare column names: inside a link's subquery they
            // name the target's columns, the innermost table.
            for (const auto& idx : s.indexes()) {
                // An index without a where clause is not partial; naming one ends in the exception
                // below.
                if (idx.name == c.name() && !idx.where.empty()) return "(" + idx.where + ")";
            }
            throw IsarError("no partial index " + c.name() + " of " + s.name());
        }
        case Op::Link:
        case Op::LinkIsNull: {
            const LinkInfo* l = s.findLink(c.name());
            if (!l) throw IsarError("unknown link " + c.name() + " of " + s.name());
            const std::string lt = linkTable(s, *l);
            // For the first link the aliases are l1 for the link rows and t2 for the target. Each
            // link row holds the owner's id in src and the target's in dst.
            const std::string la = "l" + std::to_string(++aliasCounter);
            // The parenthesis of EXISTS stays open here, so every return below must close it.
            const std::string linked = "EXISTS (SELECT 1 FROM " + lt + " AS " + la + " WHERE " + la + ".src = " + alias + ".id";
            if (c.op() == Op::LinkIsNull) return "NOT " + linked + ")";
            const Condition& onTarget = c.children()[0];
            // Without a target condition one link row is enough, and the target table is not read.
            if (onTarget.op() == Op::All) return linked + ")";
            // The targets are found once (through their own indexes); each record then
            // probes its link rows.
            const Table& target = this->table(l->target);
            const std::string inner = "t" + std::to_string(++aliasCounter);
            // The recursive call checks names against the target's schema and appends its values
            // to the same params. The text before it holds no placeholders, so the order still
            // fits.
            return linked + " AND " + la + ".dst IN (SELECT " + inner + ".id FROM " + target.quoted + " AS " + inner +
                   " WHERE " + compile(target, inner, onTarget, params, aliasCounter) + "))";
        }
    }
    throw IsarError("unsupported condition");
}

}  // namespace tavirol::isar
