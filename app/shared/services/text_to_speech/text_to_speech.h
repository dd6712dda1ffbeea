#pragma once
// The pronunciation player that term views address: one player per (text, locale), shared by
// every control that shows that pair, so that all of them see the same playback. Views only
// read its states and ask it to play; fetching, caching and playing the sound belong to the
// implementation bound in the composition root.
//
// SpeechPace holds the rule that makes a second tap on the same word play it slowly.
#include "base/di/pod.h"
#include "base/time/instant.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tavirol {

enum class TtsPlaybackState { idle, loading, playing, playingSlowly, error };

namespace TtsPlaybackStates {
QString name(TtsPlaybackState s);
// Loading, playing or playing slowly; false for idle, error and no state yet.
bool isSpeaking(std::optional<TtsPlaybackState> s);
}  // namespace TtsPlaybackStates

// The player of one (text, locale). A listener sees only states emitted after it connected;
// lastState() is what the player said last (none before its first play).
class TtsPlayer : public QObject {
    Q_OBJECT
public:
    TtsPlayer(QString text, QString locale) : text_(std::move(text)), locale_(std::move(locale)) {}
    const QString& text() const { return text_; }
    const QString& locale() const { return locale_; }
    std::optional<TtsPlaybackState> lastState() const { return last_; }

    // Plays the text; `tapped` marks a play the user asked for, which may be slow. Never
    // throws: a failure ends in the state error. Does nothing for an empty text.
    virtual void play(bool tapped) = 0;

signals:
    void stateChanged(tavirol::TtsPlaybackState state);

protected:
    void emitState(TtsPlaybackState s) {
        last_ = s;
        emit stateChanged(s);
    }

private:
    QString text_;
    QString locale_;
    std::optional<TtsPlaybackState> last_;
};

class TextToSpeech {
public:
    virtual ~TextToSpeech() = default;
    // The shared player of the pair; the same object while anyone holds it.
    std::shared_ptr<TtsPlayer> player(const QString& text, const QString& locale);
    // The slow pronunciation speed; 1 or more means slow replay is off.
    virtual double remoteSlowSpeed() const = 0;
    // The short sound after a term was added, when sound effects are on.
    virtual void playWordAddedSound() = 0;

protected:
    virtual std::shared_ptr<TtsPlayer> create(const QString& text, const QString& locale) = 0;
    // The next request of any pair gets a new player (those already held stay as they are).
    void forgetPlayers() { players_.clear(); }

private:
    std::map<std::pair<QString, QString>, std::weak_ptr<TtsPlayer>> players_;
};

// When a tapped play goes slowly: the same file as the last started play, which ran at
// speed 1 or more and started or finished at most 10 seconds ago, and a slow speed below 1.
class SpeechPace {
public:
    static constexpr std::int64_t kWindowMicros = 10 * Instant::kMicrosPerSecond;

    double speedFor(const QString& file, bool tapped, double slowSpeed, Instant now) const;
    void started(const QString& file, double speed, Instant now);
    // A waited playback of `file` ended; the end of another file changes nothing.
    void finished(const QString& file, Instant now);

private:
    QString file_;
    double speed_ = 1.0;
    std::optional<Instant> startedAt_;
    std::optional<Instant> finishedAt_;
};

// A player that makes no sound: a play says loading and then idle. It stands in on hosts
// without a pronunciation service; its slow speed is the remote configuration's.
class SilentTextToSpeech final : public TextToSpeech {
public:
    double remoteSlowSpeed() const override;
    void playWordAddedSound() override {}

protected:
    std::shared_ptr<TtsPlayer> create(const QString& text, const QString& locale) override;
};

// Bound by the composition root.
extern const Pod<TextToSpeech> textToSpeechPod;
// The one pace of the process, told by the word player and asked by the pronunciations.
extern const Pod<SpeechPace> speechPacePod;

}  // namespace tavirol
