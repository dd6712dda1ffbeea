#pragma once
// The id a record carries until the database assigns one on its first save (the smallest
// 64-bit integer, the database layer's marker). Placeholders that are never saved keep it.
#include "services/isar/isar_types.h"

#include <cstdint>

namespace tavirol {

inline constexpr std::int64_t kUnsavedRecordId = isar::kAutoIncrement;

}  // namespace tavirol
