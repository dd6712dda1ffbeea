/*
 * Plays sound files through Qt Multimedia, or imitates playback with timers when there is no audio
 * output. The factory picks the mode as it creates a player, and the player keeps it for life.
 * With an output, state and position follow the signals of QMediaPlayer; without one,
 * `basePosition_`, `clock_` and the two timers produce them. Both modes load the file through the
 * same media player and report state through setState(). After dispose() the playback steps throw.
 */
#include "platform/sound_player.h"

#include "services/logger/logger_service.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace tavirol {

const Pod<SoundPlayerFactory> soundPlayerFactoryPod;

namespace {

// Built on first use, so no logger is made during static initialisation.
const DevLogger& soundPlayerLog() {
    static const DevLogger logger(QStringLiteral("sound_player"));
    return logger;
}

// One Qt Multimedia player. With an output it sounds; without one it is the timed stand-in:
// the media player only reads the file (its duration), and a clock at the rate plays it.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer(const QString& id, bool withOutput) : SoundPlayer(id), withOutput_(withOutput) {
        player_ = new QMediaPlayer(this);
        if (withOutput_) {
            output_ = new QAudioOutput(this);
            player_->setAudioOutput(output_);
        }
        endTimer_.setSingleShot(true);
        // Qt's default coarse timer may be off by 5%, which is 3 s on a one-minute sound.
        endTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&endTimer_, &QTimer::timeout, this, [this] {
            tickTimer_.stop();
            // The position is moved to the end before the state changes, so a listener to
            // `completed` already reads the full duration.
            basePosition_ = durationMs().value_or(0);
            emit positionChanged(basePosition_);
            setState(SoundPlayerState::completed);
        });
        // The stand-in reports its position while it plays, as a sounding player does, so
        // that what follows the playback (the spoken line, the slider) moves along.
        tickTimer_.setInterval(kStandInTickMs);
        QObject::connect(&tickTimer_, &QTimer::timeout, this, [this] {
            if (state_ == SoundPlayerState::playing) emit positionChanged(positionMs());
        });
        QObject::connect(player_, &QMediaPlayer::errorOccurred, this,
                         [this](QMediaPlayer::Error, const QString& text) { emit errorOccurred(text); });
        QObject::connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 p) {
            if (withOutput_) emit positionChanged(p);
        });
        if (withOutput_) {
            QObject::connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
                switch (s) {
                    case QMediaPlayer::PlayingState: setState(SoundPlayerState::playing); break;
                    case QMediaPlayer::PausedState: setState(SoundPlayerState::paused); break;
                    case QMediaPlayer::StoppedState:
                        // Qt reports the end of a file both as a stop and as a media status.
                        // Whichever arrives first, the state ends as `completed`, while a stop
                        // anywhere else gives `stopped`.
                        setState(player_->mediaStatus() == QMediaPlayer::EndOfMedia ? SoundPlayerState::completed
                                                                                     : SoundPlayerState::stopped);
                        break;
                }
            });
            QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus m) {
                if (m == QMediaPlayer::EndOfMedia) setState(SoundPlayerState::completed);
            });
        }
    }

    ~QtSoundPlayer() override {
        endTimer_.stop();
        tickTimer_.stop();
    }

    QCoro::Task<void> setSource(QString file) override {
        ensureUsable();
        if (!QFileInfo(file).isFile()) throw SoundPlayerError(QStringLiteral("No sound file at ") + file);
        // A clock still running for the previous file would otherwise announce its end during the
        // loading of the new one.
        endTimer_.stop();
        tickTimer_.stop();
        basePosition_ = 0;
        // dispose() can run while this coroutine is suspended. The QPointer becomes null once the
        // media player is deleted, so the checks after a wait don't touch a dead object.
        QPointer<QMediaPlayer> player = player_;
        player->setSource(QUrl::fromLocalFile(file));
        while (player && (player->mediaStatus() == QMediaPlayer::LoadingMedia ||
                          player->mediaStatus() == QMediaPlayer::NoMedia) &&
               player->error() == QMediaPlayer::NoError) {
            co_await qCoro(player.data(), &QMediaPlayer::mediaStatusChanged);
        }
        if (!player) throw SoundPlayerError(QStringLiteral("The player was disposed"));
        if (player->error() != QMediaPlayer::NoError || player->mediaStatus() == QMediaPlayer::InvalidMedia)
            throw SoundPlayerError(QStringLiteral("Cannot load ") + file + QStringLiteral(": ") + player->errorString());
        setState(SoundPlayerState::stopped);
    }

    QCoro::Task<void> resume() override {
        ensureUsable();
        if (withOutput_) {
            player_->play();
        } else {
            // After the end `basePosition_` equals the duration; without this reset no time would
            // be left and the sound would complete again at once.
            if (state_ == SoundPlayerState::completed) basePosition_ = 0;
            startClock();
            setState(SoundPlayerState::playing);
        }
        co_return;
    }

    QCoro::Task<void> pause() override {
        ensureUsable();
        if (withOutput_) {
            player_->pause();
        } else {
            // Must come before the state changes: positionMs() counts the running clock only while
            // the state is `playing`.
            basePosition_ = positionMs();
            endTimer_.stop();
            tickTimer_.stop();
            setState(SoundPlayerState::paused);
        }
        co_return;
    }

    QCoro::Task<void> stop() override {
        ensureUsable();
        if (withOutput_) {
            player_->stop();
            player_->setPosition(0);
        } else {
            endTimer_.stop();
            tickTimer_.stop();
            basePosition_ = 0;
            setState(SoundPlayerState::stopped);
        }
        co_return;
    }

    QCoro::Task<void> seek(qint64 positionMs) override {
        ensureUsable();
        if (withOutput_) {
            player_->setPosition(positionMs);
        } else {
            // Only the lower bound is clamped. While playing, a target past the end leaves no time
            // in startClock(), so the sound completes on the next turn of the event loop.
            basePosition_ = std::max<qint64>(0, positionMs);
            if (state_ == SoundPlayerState::playing) startClock();
            emit positionChanged(basePosition_);
        }
        co_return;
    }

    QCoro::Task<void> setRate(double rate) override {
        ensureUsable();
        // Written as a negation so that NaN is refused along with zero and negative rates.
        if (!(rate > 0)) throw SoundPlayerError(QStringLiteral("Unusable rate ") + QString::number(rate));
        // Time already played is banked at the old rate before the new one applies. After 1000 ms
        // at 1.0, a change to 2.0 goes on from 1000; without this step the position would jump to
        // 2000.
        if (!withOutput_ && state_ == SoundPlayerState::playing) basePosition_ = positionMs();
        rate_ = rate;
        player_->setPlaybackRate(rate);
        if (!withOutput_ && state_ == SoundPlayerState::playing) startClock();
        co_return;
    }

    void setVolume(double volume) override {
        if (output_) output_->setVolume(static_cast<float>(volume));
    }

    void setKeepSourceAtEnd(bool keep) override { keepSource_ = keep; }

    void dispose() override {
        if (state_ == SoundPlayerState::disposed) return;
        endTimer_.stop();
        tickTimer_.stop();
        if (player_) {
            player_->stop();
            // Deletion is deferred because dispose() may be called from a slot of a signal this
            // media player is still emitting.
            player_->deleteLater();
            player_ = nullptr;
        }
        setState(SoundPlayerState::disposed);
    }

    double rate() const override { return rate_; }
    SoundPlayerState state() const override { return state_; }

    qint64 positionMs() const override {
        if (withOutput_) return player_ ? player_->position() : 0;
        if (state_ != SoundPlayerState::playing) return basePosition_;
        // Elapsed time is scaled by the rate: from base 1000, 500 ms at rate 2.0 give 2000. The
        // result is capped at the duration when that is known.
        const auto moved = static_cast<qint64>(static_cast<double>(clock_.elapsed()) * rate_);
        return std::min(basePosition_ + moved, durationMs().value_or(basePosition_ + moved));
    }

    std::optional<qint64> durationMs() const override {
        // Qt gives 0 for a duration it doesn't know, which becomes nullopt here.
        if (!player_ || player_->duration() <= 0) return std::nullopt;
        return player_->duration();
    }

private:
    void ensureUsable() const {
        // The callers are all coroutines, so the error is kept in the task and surfaces when it is
        // awaited.
        if (!player_) throw SoundPlayerError(QStringLiteral("The player ") + id() + QStringLiteral(" was disposed"));
    }

    void startClock() {
        // Real time to the end: with a duration of 10000, base 4000 and rate 1.5, the timer runs
        // 4000 ms. An unknown duration counts as 0 and ends at once.
        const qint64 left = std::max<qint64>(0, durationMs().value_or(0) - basePosition_);
        clock_.restart();
        endTimer_.start(static_cast<int>(static_cast<double>(left) / rate_));
        // A running tick is left alone, so repeated seeks don't keep postponing the next position
        // report.
        if (!tickTimer_.isActive()) tickTimer_.start();
    }

    void setState(SoundPlayerState s) {
        // Lets several handlers report the same state while listeners hear of it once.
        if (s == state_) return;
        state_ = s;
        emit stateChanged(s);
    }

    bool withOutput_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
    SoundPlayerState state_ = SoundPlayerState::stopped;
    double rate_ = 1.0;
    bool keepSource_ = true;
    // The stand-in's clock, and its position reports while it plays.
    static constexpr int kStandInTickMs = 100;
    QTimer endTimer_;
    QTimer tickTimer_;
    QElapsedTimer clock_;
    // Position in ms where the clock last started, or the resting position while not playing.
    qint64 basePosition_ = 0;
};

}  // namespace

std::shared_ptr<SoundPlayer> makeQtSoundPlayer(const QString& id, bool withOutput) {
    return std::make_shared<QtSoundPlayer>(id, withOutput);
}

bool QtSoundPlayerFactory::hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

std::shared_ptr<SoundPlayer> QtSoundPlayerFactory::create(const QString& id) {
    // Checked for each new player, so one made after a device is plugged in sounds, while earlier
    // ones stay silent.
    const bool output = hasAudioOutput();
    if (!output && !loggedSilence_) {
        loggedSilence_ = true;
        soundPlayerLog().info(QStringLiteral("No audio output on this machine: sounds are timed but silent"));
    }
    return makeQtSoundPlayer(id, output);
}

std::shared_ptr<SoundPlayer> QtSoundPlayerFactory::createShortSoundPlayer(const QString& id) { return create(id); }
std::shared_ptr<SoundPlayer> QtSoundPlayerFactory::createFilePlayer(const QString& id) { return create(id); }

}  // namespace tavirol
