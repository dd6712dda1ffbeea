/*
 * Hands out shared pronunciation players, decides when a repeated tap plays slowly, and supplies a
 * soundless implementation. TextToSpeech keeps weak references to the players, which create()
 * makes on demand. SpeechPace relies on being told of each start and finish before it is asked for
 * the next speed.
 */
#include "shared/services/text_to_speech/text_to_speech.h"

#include "services/firebase/remote_config.h"

#include <QTimer>
#include <algorithm>

namespace tavirol {

const Pod<TextToSpeech> textToSpeechPod;
const Pod<SpeechPace> speechPacePod([] { return std::make_shared<SpeechPace>(); });

QString TtsPlaybackStates::name(TtsPlaybackState s) {
    switch (s) {
        case TtsPlaybackState::idle: return QStringLiteral("idle");
        case TtsPlaybackState::loading: return QStringLiteral("loading");
        case TtsPlaybackState::playing: return QStringLiteral("playing");
        case TtsPlaybackState::playingSlowly: return QStringLiteral("playingSlowly");
        case TtsPlaybackState::error: return QStringLiteral("error");
    }
    return QStringLiteral("idle");
}

bool TtsPlaybackStates::isSpeaking(std::optional<TtsPlaybackState> s) {
    // An empty optional equals none of these values, so a player without a state counts as not
    // speaking.
    return s == TtsPlaybackState::loading || s == TtsPlaybackState::playing || s == TtsPlaybackState::playingSlowly;
}

std::shared_ptr<TtsPlayer> TextToSpeech::player(const QString& text, const QString& locale) {
    const auto key = std::make_pair(text, locale);
    if (auto it = players_.find(key); it != players_.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    // Drop the entries of players nobody holds any more before adding one.
    for (auto it = players_.begin(); it != players_.end();) it = it->second.expired() ? players_.erase(it) : std::next(it);
    auto made = create(text, locale);
    // The map holds only a weak pointer: the caller must keep the result, or the player is
    // destroyed.
    players_[key] = made;
    return made;
}

double SpeechPace::speedFor(const QString& file, bool tapped, double slowSpeed, Instant now) const {
    // A last play below speed 1 gives normal speed again, so quick taps alternate: 1.0, then 0.5,
    // then 1.0.
    if (!tapped || slowSpeed >= 1.0 || file != file_ || !startedAt_ || speed_ < 1.0) return 1.0;
    const auto recent = [&](const std::optional<Instant>& at) {
        return at && now.micros - at->micros <= kWindowMicros;
    };
    // Either moment is enough: a clip started 14 seconds ago but finished 6 seconds ago still
    // qualifies.
    return recent(startedAt_) || recent(finishedAt_) ? slowSpeed : 1.0;
}

void SpeechPace::started(const QString& file, double speed, Instant now) {
    file_ = file;
    speed_ = speed;
    startedAt_ = now;
    finishedAt_.reset();
}

void SpeechPace::finished(const QString& file, Instant now) {
    if (file == file_ && startedAt_) finishedAt_ = now;
}

namespace {

class SilentPlayer final : public TtsPlayer {
public:
    using TtsPlayer::TtsPlayer;
    void play(bool) override {
        if (text().isEmpty()) return;
        emitState(TtsPlaybackState::loading);
        // The zero timer emits idle from the event loop, after play() has returned. Passing `this`
        // as context drops the callback if the player is destroyed first.
        QTimer::singleShot(0, this, [this] { emitState(TtsPlaybackState::idle); });
    }
};

}  // namespace

double SilentTextToSpeech::remoteSlowSpeed() const {
    try {
        return remoteConfigPod().getSlowPronunciationSpeed();
    } catch (...) {
        // A failed read still leaves slow replay on, since 0.5 is below 1.
        return 0.5;
    }
}

std::shared_ptr<TtsPlayer> SilentTextToSpeech::create(const QString& text, const QString& locale) {
    return std::make_shared<SilentPlayer>(text, locale);
}

}  // namespace tavirol
