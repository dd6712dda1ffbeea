#pragma once
// The outcome of one answer for one term. Outcomes compare by index: remember is the best.
// Stored by name.
#include <QString>
#include <optional>

namespace tavirol {

enum class LearningSessionWordOutcome { dontRemember = 0, almost = 1, remember = 2 };

namespace LearningSessionWordOutcomes {

constexpr double score(LearningSessionWordOutcome o) {
    switch (o) {
        case LearningSessionWordOutcome::dontRemember: return 0.0;
        case LearningSessionWordOutcome::almost: return 0.5;
        case LearningSessionWordOutcome::remember: return 1.0;
    }
    return 0.0;
}

constexpr bool isRemembered(LearningSessionWordOutcome o) {
    return o == LearningSessionWordOutcome::remember || o == LearningSessionWordOutcome::almost;
}

inline QString toStored(LearningSessionWordOutcome o) {
    switch (o) {
        case LearningSessionWordOutcome::dontRemember: return QStringLiteral("dontRemember");
        case LearningSessionWordOutcome::almost: return QStringLiteral("almost");
        case LearningSessionWordOutcome::remember: return QStringLiteral("remember");
    }
    return {};
}

// None for an unknown name.
inline std::optional<LearningSessionWordOutcome> fromStored(const QString& name) {
    for (auto o : {LearningSessionWordOutcome::dontRemember, LearningSessionWordOutcome::almost,
                   LearningSessionWordOutcome::remember}) {
        if (toStored(o) == name) return o;
    }
    return std::nullopt;
}

// "LearningSessionWordOutcome.remember" and so on.
inline QString toString(LearningSessionWordOutcome o) {
    return QStringLiteral("LearningSessionWordOutcome.") + toStored(o);
}

}  // namespace LearningSessionWordOutcomes

}  // namespace tavirol
