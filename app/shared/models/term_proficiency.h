#pragma once
// The language level of a term on the CEFR scale; stored by position.
#include <QString>
#include <array>
#include <optional>

namespace tavirol {

enum class TermProficiency { a0 = 0, a1 = 1, a2 = 2, b1 = 3, b2 = 4, c1 = 5, c2 = 6, unknown = 7 };

namespace TermProficiencies {

QString name(TermProficiency p);
std::optional<TermProficiency> fromName(const QString& name);
// "TermProficiency.<name>"
QString toString(TermProficiency p);
constexpr int toStored(TermProficiency p) { return static_cast<int>(p); }
// A byte outside 0..7 reads as unknown.
constexpr TermProficiency fromStored(int byte) {
    return byte < 0 || byte > 7 ? TermProficiency::unknown : static_cast<TermProficiency>(byte);
}

// The levels the placement test works through, in order.
inline constexpr std::array<TermProficiency, 5> kOnboardingProficiency = {
    TermProficiency::a1, TermProficiency::a2, TermProficiency::b1, TermProficiency::b2, TermProficiency::c1};

}  // namespace TermProficiencies

}  // namespace tavirol
