#pragma once
// A hash that is the same on every run and device: 64-bit FNV-1a over the UTF-16 code
// units of the text, written as signed hexadecimal filled with "0" to 16 characters
// ("-" and 16 digits for some negative values). Stored on disk as part of cache keys.
#include <QString>
#include <cstdint>

namespace tavirol {

std::uint64_t fnv1a64Utf16(const QString& text);
QString stableHash(const QString& text);

}  // namespace tavirol
