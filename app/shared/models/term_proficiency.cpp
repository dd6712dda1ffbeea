/*
 * Converts proficiency levels to and from their lower-case names through one table indexed by enum
 * value.
 */
#include "shared/models/term_proficiency.h"

namespace tavirol::TermProficiencies {

namespace {
// Order must follow the enum: b1 is 3, so "b1" sits at index 3.
constexpr const char* kNames[] = {"a0", "a1", "a2", "b1", "b2", "c1", "c2", "unknown"};
}

QString name(TermProficiency p) { return QString::fromLatin1(kNames[static_cast<int>(p)]); }

std::optional<TermProficiency> fromName(const QString& n) {
    for (int i = 0; i < 8; ++i) {
        // Exact match: "B1" finds nothing.
        if (n == QLatin1String(kNames[i])) return static_cast<TermProficiency>(i);
    }
    return std::nullopt;
}

QString toString(TermProficiency p) { return QStringLiteral("TermProficiency.") + name(p); }

}  // namespace tavirol::TermProficiencies
