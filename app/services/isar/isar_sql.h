#pragma once
// Pieces of SQL text shared by the database and the query compiler; only the layer's own
// sources include this header.
#include <string>

namespace tavirol::isar::sql {

// A name as an SQL identifier. Names reach SQL text only after SchemaInfo::checkIdentifier
// accepted them, so the quotes cannot be broken out of.
inline std::string quote(const std::string& identifier) { return "\"" + identifier + "\""; }

}  // namespace tavirol::isar::sql
