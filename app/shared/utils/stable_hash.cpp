#include "shared/utils/stable_hash.h"

namespace tavirol {

std::uint64_t fnv1a64Utf16(const QString& text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const QChar c : text) {
        h ^= c.unicode();  // the whole code unit, not split into bytes
        h *= 0x100000001b3ULL;
    }
    return h;
}

QString stableHash(const QString& text) {
    const std::uint64_t h = fnv1a64Utf16(text);
    const bool negative = static_cast<std::int64_t>(h) < 0;
    const std::uint64_t magnitude = negative ? ~h + 1 : h;
    QString out = QString::number(magnitude, 16);
    if (negative) out.prepend(QLatin1Char('-'));
    // The fill goes in front of the sign.
    return out.rightJustified(16, QLatin1Char('0'));
}

}  // namespace tavirol
