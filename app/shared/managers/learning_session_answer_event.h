#pragma once
// What kind of answer a completed lesson card was; drives the run of correct answers
// (milestones) and the treats summary of a lesson.
#include <QString>

namespace tavirol {

enum class LearningSessionAnswerEvent {
    swipeCorrect,
    swipeIncorrect,
    typingCorrect,
    typingIncorrect,
    oneOfFourCorrect,
    oneOfFourIncorrect,
    ignored,
};

namespace LearningSessionAnswerEvents {

inline QString name(LearningSessionAnswerEvent e) {
    switch (e) {
        case LearningSessionAnswerEvent::swipeCorrect: return QStringLiteral("swipeCorrect");
        case LearningSessionAnswerEvent::swipeIncorrect: return QStringLiteral("swipeIncorrect");
        case LearningSessionAnswerEvent::typingCorrect: return QStringLiteral("typingCorrect");
        case LearningSessionAnswerEvent::typingIncorrect: return QStringLiteral("typingIncorrect");
        case LearningSessionAnswerEvent::oneOfFourCorrect: return QStringLiteral("oneOfFourCorrect");
        case LearningSessionAnswerEvent::oneOfFourIncorrect: return QStringLiteral("oneOfFourIncorrect");
        case LearningSessionAnswerEvent::ignored: return QStringLiteral("ignored");
    }
    return {};
}

}  // namespace LearningSessionAnswerEvents

}  // namespace tavirol
