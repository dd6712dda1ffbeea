#pragma once
// A voice that cannot speak: play() throws an AppError with the key the test gives.
#include "base/errors/app_error.h"
#include "features/flashcards_learning_card/term_card_speech.h"

namespace tavirol::test {

class FailingTermSpeaker final : public TermSpeaker {
public:
    explicit FailingTermSpeaker(QString key) : key_(std::move(key)) {}
    void play(const QString&, const LocaleCode&, bool) override { throw AppError("the voice cannot speak", key_); }

private:
    QString key_;
};

}  // namespace tavirol::test
