#pragma once
// A scripted pronunciation player for tests. A play says loading, then playing or playing
// slowly at once as SpeechPace decides on the injected clock; the test ends it with
// finish() (idle) or fail() (error). Every play is recorded.
#include "base/time/clock.h"
#include "shared/services/text_to_speech/text_to_speech.h"

#include <QStringList>

namespace tavirol::test {

class FakeTextToSpeech;

class FakeTtsPlayer final : public TtsPlayer {
public:
    FakeTtsPlayer(FakeTextToSpeech& owner, QString text, QString locale)
        : TtsPlayer(std::move(text), std::move(locale)), owner_(owner) {}
    void play(bool tapped) override;
    void finish();
    void fail() { emitState(TtsPlaybackState::error); }
    void emitStateForTest(TtsPlaybackState s) { emitState(s); }

private:
    FakeTextToSpeech& owner_;
};

class FakeTextToSpeech final : public TextToSpeech {
public:
    double slowSpeed = 0.5;
    // Plays stop at loading (the test finishes the fetch with startPlaying()).
    bool holdAtLoading = false;
    QStringList plays;  // "<text>@<locale> x<speed>"
    int wordAddedSounds = 0;
    SpeechPace pace;

    double remoteSlowSpeed() const override { return slowSpeed; }
    void playWordAddedSound() override { ++wordAddedSounds; }
    // The live player of the pair, made when missing.
    FakeTtsPlayer& of(const QString& text, const QString& locale) {
        return static_cast<FakeTtsPlayer&>(*player(text, locale));
    }

protected:
    std::shared_ptr<TtsPlayer> create(const QString& text, const QString& locale) override {
        auto p = std::make_shared<FakeTtsPlayer>(*this, text, locale);
        made_.push_back(p);  // kept so that of() finds the same player again
        return p;
    }

private:
    friend class FakeTtsPlayer;
    std::vector<std::shared_ptr<TtsPlayer>> made_;
};

inline void FakeTtsPlayer::play(bool tapped) {
    if (text().isEmpty()) return;
    emitState(TtsPlaybackState::loading);
    if (owner_.holdAtLoading) return;
    const QString file = text() + QLatin1Char('@') + locale();
    const double speed = owner_.pace.speedFor(file, tapped, owner_.slowSpeed, clockPod().now());
    owner_.pace.started(file, speed, clockPod().now());
    owner_.plays << file + QStringLiteral(" x") + QString::number(speed);
    emitState(speed < 1.0 ? TtsPlaybackState::playingSlowly : TtsPlaybackState::playing);
}

inline void FakeTtsPlayer::finish() {
    owner_.pace.finished(text() + QLatin1Char('@') + locale(), clockPod().now());
    emitState(TtsPlaybackState::idle);
}

}  // namespace tavirol::test
