#pragma once
// The id a record carries until the database assigns one on its first save (the smallest
// 64-bit integer). Placeholders that are never saved keep it for life.
#include <cstdint>
#include <limits>

namespace tavirol {

inline constexpr std::int64_t kUnsavedRecordId = std::numeric_limits<std::int64_t>::min();

}  // namespace tavirol
