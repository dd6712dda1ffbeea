#include "services/isar/isar_schema.h"

namespace tavirol::isar {

SchemaInfo::SchemaInfo(std::string name) : name_(std::move(name)) { checkIdentifier(name_); }

void SchemaInfo::checkIdentifier(std::string_view name) {
    bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name) {
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!ok) throw IsarError("not a plain identifier: " + std::string(name));
}

void SchemaInfo::addColumn(std::string name, ColumnKind kind) {
    checkIdentifier(name);
    if (name == "id" || columnIndex(name) >= 0) throw IsarError("duplicate property " + name + " in " + name_);
    columns_.push_back(ColumnInfo{std::move(name), kind});
}

int SchemaInfo::columnIndex(std::string_view property) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name == property) return static_cast<int>(i);
    }
    return -1;
}

const LinkInfo* SchemaInfo::findLink(std::string_view name) const {
    for (const auto& l : links_) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

}  // namespace tavirol::isar
