#pragma once
// Query conditions. A condition names stored properties and links of a schema and carries
// its values; the database turns it into SQL with bound parameters only, so a value can
// never change what a query does. Property and link names are checked against the schema.
//
//   using isar::Condition;
//   auto c = Condition::equalTo("userId", uid)
//         && (Condition::isNull("remoteId") || Condition::greaterThan("score", 3))
//         && Condition::link("course", Condition::equalTo("normalizedLanguagePair", key, isar::Case::Insensitive));
#include "services/isar/isar_types.h"

#include <memory>
#include <string>
#include <vector>

namespace tavirol::isar {

class Condition {
public:
    enum class Op {
        All,          // matches every record
        Equal,        // property = value (case option for texts)
        Greater,      // property > value (or >= when inclusive)
        Less,         // property < value (or <= when inclusive)
        Between,      // lower <= property <= upper (ends inclusive unless told otherwise)
        IsNull,
        IsNotNull,
        StartsWith,
        EndsWith,
        Contains,
        AnyOf,        // property equals one of the values
        IdEqual,
        IdBetween,
        And,
        Or,
        Not,
        Link,         // some linked record matches the nested condition
        LinkIsNull,   // no record linked
        InPartialIndex,  // passes the predicate of a partial index of the schema
    };

    Condition() = default;  // All

    static Condition all() { return {}; }
    static Condition equalTo(std::string property, Value value, Case c = Case::Sensitive);
    static Condition greaterThan(std::string property, Value value, bool include = false);
    static Condition lessThan(std::string property, Value value, bool include = false);
    static Condition between(std::string property, Value lower, Value upper, bool includeLower = true,
                             bool includeUpper = true);
    static Condition isNull(std::string property);
    static Condition isNotNull(std::string property);
    static Condition startsWith(std::string property, QString prefix, Case c = Case::Sensitive);
    static Condition endsWith(std::string property, QString suffix, Case c = Case::Sensitive);
    static Condition contains(std::string property, QString part, Case c = Case::Sensitive);
    static Condition anyOf(std::string property, std::vector<Value> values, Case c = Case::Sensitive);
    static Condition idEqualTo(Id id);
    static Condition idBetween(Id lower, Id upper);
    // Some record linked through `link` matches `onTarget` (a condition on the target's schema).
    static Condition link(std::string link, Condition onTarget);
    static Condition link(std::string link);
    static Condition linkIsNull(std::string link);
    // The record passes the predicate of the schema's partial index `index`. The predicate
    // goes into the query as the schema wrote it, so SQLite can read that index alone (with
    // an equality on the index's key, in id order) instead of scanning the table.
    static Condition inPartialIndex(std::string index);

    friend Condition operator&&(Condition a, Condition b);
    friend Condition operator||(Condition a, Condition b);
    // Not: a record whose property is NULL fails a comparison, so it passes its negation.
    friend Condition operator!(Condition a);

    Op op() const { return op_; }
    const std::string& name() const { return name_; }
    const std::vector<Value>& values() const { return values_; }
    Case caseMode() const { return case_; }
    bool includeLower() const { return includeLower_; }
    bool includeUpper() const { return includeUpper_; }
    const std::vector<Condition>& children() const { return children_; }

private:
    static Condition make(Op op, std::string name, std::vector<Value> values = {}, Case c = Case::Sensitive);

    Op op_ = Op::All;
    std::string name_;  // property or link
    std::vector<Value> values_;
    Case case_ = Case::Sensitive;
    bool includeLower_ = true;
    bool includeUpper_ = true;
    std::vector<Condition> children_;
};

struct SortBy {
    std::string property;  // a stored property name, or "id"
    bool descending = false;
};

}  // namespace tavirol::isar
