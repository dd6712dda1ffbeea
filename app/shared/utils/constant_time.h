#pragma once

#include <QByteArray>

namespace tavirol {

// Compares without an early exit, so the time taken does not tell how much matched
// (secrets, digests, signatures).
inline bool sameBytesInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace tavirol
