#pragma once
// One answer of a term's history, stored as one character: "1" remember, "2" almost,
// "3" match pairs, "0" don't remember, "9" learned. Any other character reads as
// don't remember.
#include <QChar>
#include <QString>
#include <vector>

namespace tavirol {

enum class TermRepetition { remember = 0, almost = 1, matchPairs = 2, dontRemember = 3, learned = 4 };

namespace TermRepetitions {

constexpr TermRepetition fromChar(char16_t c) {
    switch (c) {
        case u'1': return TermRepetition::remember;
        case u'2': return TermRepetition::almost;
        case u'3': return TermRepetition::matchPairs;
        case u'9': return TermRepetition::learned;
        default: return TermRepetition::dontRemember;
    }
}
inline TermRepetition fromChar(QChar c) { return fromChar(c.unicode()); }

constexpr char16_t toChar(TermRepetition r) {
    switch (r) {
        case TermRepetition::remember: return u'1';
        case TermRepetition::almost: return u'2';
        case TermRepetition::matchPairs: return u'3';
        case TermRepetition::dontRemember: return u'0';
        case TermRepetition::learned: return u'9';
    }
    return u'0';
}

// Score weight of one answer: +2, +1, +0.5, -1, +25.
constexpr double weight(TermRepetition r) {
    switch (r) {
        case TermRepetition::remember: return 2.0;
        case TermRepetition::almost: return 1.0;
        case TermRepetition::matchPairs: return 0.5;
        case TermRepetition::dontRemember: return -1.0;
        case TermRepetition::learned: return 25.0;
    }
    return 0.0;
}

// One value per UTF-16 code unit, oldest first.
inline std::vector<TermRepetition> fromString(const QString& history) {
    std::vector<TermRepetition> out;
    out.reserve(static_cast<std::size_t>(history.size()));
    for (QChar c : history) out.push_back(fromChar(c));
    return out;
}

// "TermRepetition.remember" and so on.
QString toString(TermRepetition r);
QString name(TermRepetition r);

}  // namespace TermRepetitions

}  // namespace tavirol
