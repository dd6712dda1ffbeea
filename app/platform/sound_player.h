#pragma once
// The players of sound files: short sounds (effects, spoken words) and the seekable player
// of recordings, all behind one small interface. Every step may throw SoundPlayerError (the
// platform refused) and may never answer; callers bound them with time-outs.
//
// The desktop plays through Qt Multimedia. Without any audio output (a server, CI), Qt 6.4
// fails when a player with an output plays, so the factory then gives a timed stand-in: it
// reads the file's duration, plays nothing, reports its position every tenth of a second
// while it plays and ends when a clock at the player's rate reaches the duration. That
// choice is logged once.
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tavirol {

enum class SoundPlayerState { stopped, playing, paused, completed, disposed };

// A failure reported by the platform's player.
class SoundPlayerError : public AppError {
public:
    explicit SoundPlayerError(const QString& detail) : AppError(detail) {}
};

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QString id) : id_(std::move(id)) {}
    const QString& id() const { return id_; }

    // Loads a file; completes when it can play (its duration known where the file says).
    virtual QCoro::Task<void> setSource(QString file) = 0;
    virtual QCoro::Task<void> resume() = 0;
    virtual QCoro::Task<void> pause() = 0;
    // Stops and rewinds to the start.
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> seek(qint64 positionMs) = 0;
    virtual QCoro::Task<void> setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    // Whether the source stays loaded after the end (true: the player can start again).
    virtual void setKeepSourceAtEnd(bool keep) = 0;
    // Frees the platform player; the state becomes disposed.
    virtual void dispose() = 0;

    virtual double rate() const = 0;
    virtual SoundPlayerState state() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual std::optional<qint64> durationMs() const = 0;

signals:
    void stateChanged(tavirol::SoundPlayerState state);
    void positionChanged(qint64 positionMs);
    void errorOccurred(const QString& message);

private:
    QString id_;
};

class SoundPlayerFactory {
public:
    virtual ~SoundPlayerFactory() = default;
    // A short-sound player (effects, spoken words).
    virtual std::shared_ptr<SoundPlayer> createShortSoundPlayer(const QString& id) = 0;
    // The seekable player of recordings.
    virtual std::shared_ptr<SoundPlayer> createFilePlayer(const QString& id) = 0;
};

// Qt Multimedia players, or the timed stand-in when the machine has no audio output.
class QtSoundPlayerFactory final : public SoundPlayerFactory {
public:
    std::shared_ptr<SoundPlayer> createShortSoundPlayer(const QString& id) override;
    std::shared_ptr<SoundPlayer> createFilePlayer(const QString& id) override;
    // Whether a player made now would sound.
    static bool hasAudioOutput();

private:
    std::shared_ptr<SoundPlayer> create(const QString& id);
    bool loggedSilence_ = false;
};

// A player over Qt Multimedia; `withOutput` false gives the timed stand-in.
std::shared_ptr<SoundPlayer> makeQtSoundPlayer(const QString& id, bool withOutput);

// Bound by the composition root.
extern const Pod<SoundPlayerFactory> soundPlayerFactoryPod;

}  // namespace tavirol
