#pragma once
// The lesson card types. The declaration order is the stored index; the name is the
// text by which lesson records store a card type.
#include <QString>
#include <array>
#include <optional>

namespace tavirol {

enum class RepetitionWordCardType {
    matchPairs = 0,
    soundOnly = 1,
    translationFirst = 2,
    originFirst = 3,
    oneOfFourTranslation = 4,
    oneOfFourTerm = 5,
    typingMode = 6,
};

namespace RepetitionWordCardTypes {

inline constexpr std::array<RepetitionWordCardType, 7> kAll = {
    RepetitionWordCardType::matchPairs,       RepetitionWordCardType::soundOnly,
    RepetitionWordCardType::translationFirst, RepetitionWordCardType::originFirst,
    RepetitionWordCardType::oneOfFourTranslation, RepetitionWordCardType::oneOfFourTerm,
    RepetitionWordCardType::typingMode};

// The order in which types are tried one after the other when a term needs a card.
inline constexpr std::array<RepetitionWordCardType, 7> kCanonicalOrder = {
    RepetitionWordCardType::originFirst,  RepetitionWordCardType::translationFirst,
    RepetitionWordCardType::soundOnly,    RepetitionWordCardType::matchPairs,
    RepetitionWordCardType::oneOfFourTranslation, RepetitionWordCardType::oneOfFourTerm,
    RepetitionWordCardType::typingMode};

// Share of the type when basic cards are handed out.
constexpr double weight(RepetitionWordCardType t) {
    switch (t) {
        case RepetitionWordCardType::matchPairs: return 0.0;
        case RepetitionWordCardType::soundOnly: return 0.2;
        case RepetitionWordCardType::translationFirst: return 0.3;
        case RepetitionWordCardType::originFirst: return 0.5;
        case RepetitionWordCardType::oneOfFourTranslation: return 0.15;
        case RepetitionWordCardType::oneOfFourTerm: return 0.15;
        case RepetitionWordCardType::typingMode: return 0.15;
    }
    return 0.0;
}

// Basic cards show one term and are answered by a swipe or by typing.
constexpr bool isBasic(RepetitionWordCardType t) {
    return t == RepetitionWordCardType::originFirst || t == RepetitionWordCardType::translationFirst ||
           t == RepetitionWordCardType::soundOnly || t == RepetitionWordCardType::typingMode;
}

constexpr bool isOneOfFour(RepetitionWordCardType t) {
    return t == RepetitionWordCardType::oneOfFourTranslation || t == RepetitionWordCardType::oneOfFourTerm;
}

// The stored name: "matchPairs", "soundOnly", …
inline QString toStored(RepetitionWordCardType t) {
    switch (t) {
        case RepetitionWordCardType::matchPairs: return QStringLiteral("matchPairs");
        case RepetitionWordCardType::soundOnly: return QStringLiteral("soundOnly");
        case RepetitionWordCardType::translationFirst: return QStringLiteral("translationFirst");
        case RepetitionWordCardType::originFirst: return QStringLiteral("originFirst");
        case RepetitionWordCardType::oneOfFourTranslation: return QStringLiteral("oneOfFourTranslation");
        case RepetitionWordCardType::oneOfFourTerm: return QStringLiteral("oneOfFourTerm");
        case RepetitionWordCardType::typingMode: return QStringLiteral("typingMode");
    }
    return {};
}

// None for an unknown name.
inline std::optional<RepetitionWordCardType> fromStored(const QString& name) {
    for (RepetitionWordCardType t : kAll) {
        if (toStored(t) == name) return t;
    }
    return std::nullopt;
}

// "RepetitionWordCardType.originFirst" and so on.
inline QString toString(RepetitionWordCardType t) {
    return QStringLiteral("RepetitionWordCardType.") + toStored(t);
}

}  // namespace RepetitionWordCardTypes

}  // namespace tavirol
