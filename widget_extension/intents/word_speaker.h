#pragma once
// Plays the sound of a word. It borrows the audio session for the length of one word and
// hands it back afterwards; a newer playback stops the older player and hands the session
// back itself when it ends. Used on the main thread only.
#include "platform/widget_audio_session.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol::widget {

class WordStore;
class SoundPlayer;
class SoundPlayers;
class WidgetClock;
class SystemLog;

class WordSpeaker {
public:
    // The margin after a sound's end before the session is handed back.
    static constexpr qint64 kMarginMs = 200;

    WordSpeaker(const WordStore& store, AudioSession& session, SoundPlayers& players, WidgetClock& clock,
                SystemLog& log);
    ~WordSpeaker();

    // Plays the file `name` of the sound folder; `done` runs when the playback has ended,
    // has failed or never started (at once when there is no such file).
    void play(const QString& name, std::function<void()> done);

    // The number of playbacks started in this process.
    int turn() const { return turn_; }

private:
    void handBack(int turn);

    const WordStore& store_;
    AudioSession& session_;
    SoundPlayers& players_;
    WidgetClock& clock_;
    SystemLog& log_;
    std::unique_ptr<SoundPlayer> player_;
    int turn_ = 0;
    // The session as it was before the first of the playbacks that borrow it now.
    std::optional<AudioSessionSetup> saved_;
    // Waits and opens end with the speaker.
    QObject context_;
};

}  // namespace tavirol::widget
