#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tavirol::widget {

// One sound file, opened and ready to play.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // False when the player reports that it did not start.
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual qint64 durationMs() const = 0;
};

// Opens sound files. `ready` gets the player, or none and the reason; it is called exactly
// once, on the main thread (possibly before open returns).
class SoundPlayers {
public:
    using Ready = std::function<void(std::unique_ptr<SoundPlayer> player, QString error)>;
    virtual ~SoundPlayers() = default;
    virtual void open(const QString& path, Ready ready) = 0;
};

// QMediaPlayer with a QAudioOutput; a file is ready once its duration is known.
class MediaSoundPlayers final : public SoundPlayers {
public:
    void open(const QString& path, Ready ready) override;
};

}  // namespace tavirol::widget
