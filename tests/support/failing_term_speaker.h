#pragma once
// Voices that cannot speak: play() and speak() throw an AppError with the key the test gives.
#include "base/errors/app_error.h"
#include "features/flashcards_learning/exercises/lesson_card_voice.h"
#include "features/flashcards_learning_card/term_card_speech.h"

namespace tavirol::test {

class FailingTermSpeaker final : public TermSpeaker {
public:
    explicit FailingTermSpeaker(QString key) : key_(std::move(key)) {}
    void play(const QString&, const LocaleCode&, bool) override { throw AppError("the voice cannot speak", key_); }

private:
    QString key_;
};

class FailingLessonCardVoice final : public LessonCardVoice {
public:
    explicit FailingLessonCardVoice(QString key) : key_(std::move(key)) {}
    void speak(const WordIsar&, TtsTarget) override { throw AppError("the voice cannot speak", key_); }

private:
    QString key_;
};

}  // namespace tavirol::test
