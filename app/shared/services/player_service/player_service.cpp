/*
 * Plays effects, spoken words and recordings through players that are kept between uses, and holds
 * the audio session while an effect or word sounds. An effect begins a transient playback on the
 * coordinator, waits for its shared, lazily loaded player, starts it and leaves the hold to a
 * detached coroutine, which ends the playback when the player ends or a limit passes. Words take
 * the same session path with one player of their own; a word and a recording pause each other.
 * Coroutines start at the call, so one whose task is dropped still runs on.
 */
#include "shared/services/player_service/player_service.h"

#include "base/time/clock.h"
#include "platform/host_assets.h"
#include "platform/sound_player.h"
#include "services/logger/logger_service.h"
#include "shared/services/player_service/app_audio_session_coordinator.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/stores/feedback_switches.h"

#include <QPointer>
#include <QTimer>
#include <array>
#include <vector>

namespace tavirol {

namespace {

// "pairMatched" -> "sounds/pair_matched.mp3": the naming rule of the sound assets.
QString snakeEffectPath(const QString& effect) {
    // An underscore goes in where a lower-case letter meets a capital or a digit, and where a
    // digit meets a capital: "treatLand1" becomes "sounds/treat_land_1.mp3". Neighbouring capitals
    // are not split, so "ABc" gives "abc".
    QString out;
    for (qsizetype i = 0; i < effect.size(); ++i) {
        const QChar c = effect[i];
        if (i > 0) {
            const QChar p = effect[i - 1];
            if ((p.isLower() && (c.isUpper() || c.isDigit())) || (p.isDigit() && c.isUpper())) out += QLatin1Char('_');
        }
        out += c.toLower();
    }
    return QStringLiteral("sounds/") + out + QStringLiteral(".mp3");
}

}  // namespace

const Pod<PlayerService> audioPlayerServicePod([] { return std::make_shared<PlayerService>(&snakeEffectPath); });

namespace {

const DevLogger& playerServiceLog() {
    static const DevLogger logger(QStringLiteral("PlayerService"));
    return logger;
}

// The states that end a hold. Any other state, such as playing, keeps the session held until the
// limit passes.
bool isTerminal(SoundPlayerState s) {
    return s == SoundPlayerState::completed || s == SoundPlayerState::stopped || s == SoundPlayerState::disposed;
}

bool effectsOn() {
    try {
        return soundEffectsOnPod().get();
    } catch (...) {
        // A switch that cannot be read counts as off, so its failure silences effects and does not
        // reach the caller.
        return false;
    }
}

// Accepts null, and swallows a failing dispose so that loops over several players reach the last
// one.
void disposeQuietly(const std::shared_ptr<SoundPlayer>& player) {
    try {
        if (player) player->dispose();
    } catch (...) {
        // Ignored: the player is forgotten either way.
    }
}

// The end of a transient playback on the coordinator that is current now: a hold that
// outlives it releases the one it held.
std::function<QCoro::Task<void>()> transientRelease() {
    // The coordinator is looked up now, not when the release runs, and the captured pointer keeps
    // it alive until then.
    return [coordinator = appAudioSessionCoordinatorPod.get()] { return coordinator->endTransientPlayback(); };
}

// Waits for the first end state of a player after now, or for the limit.
class EndWatch : public timeout_detail::Race {
public:
    explicit EndWatch(SoundPlayer& player) {
        QObject::connect(&player, &SoundPlayer::stateChanged, this, [this](SoundPlayerState s) {
            // Just an end state sets the race's end. The limit timers fire the settled signal
            // directly, and waitForEnd tells the two apart by that.
            if (isTerminal(s) && !ended) end();
        });
    }
};

}  // namespace

PlayerService::PlayerService(EffectPath effectPath, PlayerServiceSettings settings)
    : effectPath_(std::move(effectPath)), settings_(settings) {}

PlayerService::~PlayerService() {
    for (auto& [name, player] : liveEffectPlayers_) disposeQuietly(player);
    disposeQuietly(termsPlayer_);
    disposeQuietly(recordingPlayer_);
}

QString PlayerService::effectFile(const QString& effect) const { return hostAssetsPod().path(effectPath_(effect)); }

// ---- effects ----

void PlayerService::startEffect(const QString& effect) {
    // The task is dropped on purpose: the coroutine runs on after this returns. It takes the name
    // by value, so the caller's string may go away meanwhile.
    auto playing = playSoundEffect(effect);
}

void PlayerService::playTreatLandSound() {
    static const std::array<QString, 3> landings{QStringLiteral("treatLand1"), QStringLiteral("treatLand2"),
                                                 QStringLiteral("treatLand3")};
    // The counter picks 0, 1, 2 and then 0 again: the fourth call plays treatLand1. It moves on
    // even while effects are off, because the switch is checked later, in playSoundEffect.
    const QString effect = landings[static_cast<size_t>(treatLandCounter_ % 3)];
    ++treatLandCounter_;
    startEffect(effect);
}

void PlayerService::playEffectAfter() {
    if (!effectsOn()) return;
    // With this service as context the timer is dropped if the service is destroyed first. The
    // switch is read again when the effect starts.
    QTimer::singleShot(settings_.effectAfter, this, [this] { startEffect(QStringLiteral("streak")); });
}

QCoro::Task<void> PlayerService::playSoundEffect(QString effect) {
    // Checked before the session is touched, so a muted effect neither turns the session on nor
    // creates a player.
    if (!effectsOn()) co_return;
    const QString path = effectPath_(effect);
    QPointer<PlayerService> self(this);
    try {
        auto& coordinator = appAudioSessionCoordinatorPod();
        // The hold is taken before the player is loaded, so the session is already on when the
        // sound starts.
        co_await coordinator.beginTransientPlayback();
        auto pending = effectPlayer(effect);
        // Several plays of one effect during its loading wait on the same entry and get the same
        // player.
        std::shared_ptr<SoundPlayer> player = co_await awaitShared(pending);
        // A kept player may still be playing or have completed from its last use; it is stopped
        // first so that the effect starts over.
        if (player->state() != SoundPlayerState::stopped) {
            try {
                auto rewinding = withTimeout(player->stop(), settings_.effectRewind, QStringLiteral("Rewinding"));
                co_await rewinding;
            } catch (const TimeoutError&) {
                // A stop that times out is just logged, and the resume is still tried. Any other
                // failure goes to the outer handler and ends the play.
                playerServiceLog().warning(QStringLiteral("Rewinding ") + path + QStringLiteral(" did not answer"));
            }
        }
        auto resuming = withTimeout(player->resume(), settings_.effectResume, QStringLiteral("Resuming"));
        co_await resuming;
        // From here the detached hold owns the transient playback and ends it, so this coroutine
        // must not release it as well.
        if (self) self->holdDetached(player, settings_.effectHold);
    } catch (const std::exception& e) {
        // No sound is left to wait for, so the playback is ended at once. The release is detached
        // because co_await is not allowed inside a catch handler.
        releaseDetached();
        playerServiceLog().wtf(QStringLiteral("Error playing short sound: ") + path, LogError(e));
    }
}

std::shared_ptr<PlayerService::PendingPlayer> PlayerService::effectPlayer(const QString& effect) {
    if (auto it = effectPlayers_.find(effect); it != effectPlayers_.end()) return it->second;
    auto entry = std::make_shared<PendingPlayer>();
    // The entry must be in the map before the creation starts. Creation runs at once and may fail
    // before it first suspends; its cleanup then has to find this entry, or the failed one would
    // stay and block later attempts.
    effectPlayers_[effect] = entry;
    shareTask(createEffectPlayer(effect, entry), entry);
    return entry;
}

QCoro::Task<std::shared_ptr<SoundPlayer>> PlayerService::createEffectPlayer(QString effect,
                                                                            std::shared_ptr<PendingPlayer> entry) {
    hookToMediaResets();
    // The counter is shared by all effects and keeps ids distinct: a rebuilt "combo" player may
    // follow "effect_combo_4" as "effect_combo_9".
    const QString id = QStringLiteral("effect_") + effect + QStringLiteral("_") + QString::number(effectCounter_++);
    std::shared_ptr<SoundPlayer> player = soundPlayerFactoryPod().createShortSoundPlayer(id);
    const QString path = effectPath_(effect);
    QPointer<PlayerService> self(this);
    // The handler is stored with the player's own connection, so a strong pointer in it would keep
    // the player alive for good.
    std::weak_ptr<SoundPlayer> weak = player;
    connect(player.get(), &SoundPlayer::errorOccurred, this, [this, effect, path, weak](const QString& message) {
        playerServiceLog().warning(QStringLiteral("Audio player error (") + path + QStringLiteral(")"), LogError(message));
        // While the player is still loading it is not among the live ones, and this does nothing;
        // a failed load is cleaned up in the catch block below.
        if (auto p = weak.lock()) dropEffectPlayer(effect, p);
    });
    try {
        auto& coordinator = appAudioSessionCoordinatorPod();
        co_await coordinator.configurePlayer(*player);
        // playSoundEffect never sets the source again, so the player has to keep it after the
        // sound has ended.
        player->setKeepSourceAtEnd(true);
        player->setVolume(0.9);
        const QString file = effectFile(effect);
        auto loading = withTimeout(player->setSource(file), settings_.effectSource, QStringLiteral("Loading ") + path);
        co_await loading;
        // Entered after loading succeeded, so liveEffectPlayers_ holds no half-loaded player.
        if (self) self->liveEffectPlayers_[effect] = player;
        co_return player;
    } catch (...) {
        if (self) {
            auto it = self->effectPlayers_.find(effect);
            // A media reset may have cleared the map during the load, and a newer entry may stand
            // under this name. Just the entry of this attempt is removed, which lets the next play
            // try again.
            if (it != self->effectPlayers_.end() && it->second == entry) self->effectPlayers_.erase(it);
        }
        disposeQuietly(player);
        // Passed on so that those waiting on the shared entry learn of the failure.
        throw;
    }
}

void PlayerService::dropEffectPlayer(const QString& effect, const std::shared_ptr<SoundPlayer>& player) {
    auto it = liveEffectPlayers_.find(effect);
    // An error from a player that was already replaced must not remove its successor.
    if (it == liveEffectPlayers_.end() || it->second != player) return;
    // Both maps are cleared together, so the next play builds a new player. `player` must not
    // refer to the map's own element, since it is still used after this erase.
    liveEffectPlayers_.erase(it);
    effectPlayers_.erase(effect);
    disposeQuietly(player);
}

void PlayerService::hookToMediaResets() {
    if (hookedToResets_) return;
    // Set before registering, so the listener is added once however many players are made.
    hookedToResets_ = true;
    QPointer<PlayerService> self(this);
    appAudioSessionCoordinatorPod().addResetListener([self] {
        // The coordinator may call this after the service is gone, hence the guarded pointer.
        if (self) self->rebuildAllPlayers();
    });
}

void PlayerService::rebuildAllPlayers() {
    std::vector<std::shared_ptr<SoundPlayer>> live;
    for (const auto& [name, player] : liveEffectPlayers_) live.push_back(player);
    // The maps are emptied before the disposals, so an error signal raised by one finds nothing
    // left to drop. Effect players come back on their next use, while the word player is replaced
    // at once. The recording player is left alone.
    effectPlayers_.clear();
    liveEffectPlayers_.clear();
    for (const auto& player : live) disposeQuietly(player);
    replaceTermsPlayer();
}

QCoro::Task<void> PlayerService::prepareLessonSoundEffects() {
    if (!effectsOn()) co_return;
    static const std::array<QString, 8> lesson{
        QStringLiteral("positive"),   QStringLiteral("negative"),   QStringLiteral("success"),
        QStringLiteral("pairMatched"), QStringLiteral("combo"),      QStringLiteral("treatLand1"),
        QStringLiteral("treatLand2"), QStringLiteral("treatLand3")};
    std::vector<std::pair<QString, std::shared_ptr<PendingPlayer>>> pending;
    // All loads are started before the first is awaited, so they overlap and do not queue up.
    for (const auto& effect : lesson) pending.emplace_back(effect, effectPlayer(effect));
    for (auto& [effect, entry] : pending) {
        // Each effect has its own handler: one that fails to load is logged and the rest are still
        // awaited.
        try {
            auto ready = awaitShared(entry);
            co_await ready;
        } catch (const std::exception& e) {
            playerServiceLog().wtf(QStringLiteral("Error preparing sound: ") + effectPath_(effect), LogError(e));
        }
    }
}

QCoro::Task<void> PlayerService::holdSessionUntilFinished(std::shared_ptr<SoundPlayer> player,
                                                          std::function<QCoro::Task<void>()> release,
                                                          std::chrono::milliseconds maxHold) {
    // The watch sees just later changes, so a player that has already ended would otherwise hold
    // the session for the whole limit. A null player is released at once too.
    if (player && !isTerminal(player->state())) {
        auto watch = std::make_shared<EndWatch>(*player);
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, watch.get(), &timeout_detail::Race::settled);
        limit.start(maxHold);
        // Woken by the end state or by the timer, whichever comes first; both lead to the release.
        co_await qCoro(watch.get(), &timeout_detail::Race::settled);
    }
    try {
        auto releasing = release();
        co_await releasing;
    } catch (const std::exception& e) {
        playerServiceLog().wtf(QStringLiteral("Error releasing the audio session"), LogError(e));
    }
}

void PlayerService::holdDetached(std::shared_ptr<SoundPlayer> player, std::chrono::milliseconds maxHold) {
    // The player moves into the coroutine, which keeps it alive while it is watched, even if the
    // maps forget it.
    auto holding = holdSessionUntilFinished(std::move(player), transientRelease(), maxHold);
}

void PlayerService::releaseDetached() {
    // The release is a parameter and not a capture: parameters are copied into the coroutine,
    // while captures would die with this temporary lambda at the first suspension.
    auto releasing = [](std::function<QCoro::Task<void>()> release) -> QCoro::Task<void> {
        try {
            auto ending = release();
            co_await ending;
        } catch (...) {
            // Only logged by the holder; here nothing more can be done.
        }
    }(transientRelease());
}

// ---- the word player ----

std::shared_ptr<SoundPlayer> PlayerService::newTermsPlayer() {
    hookToMediaResets();
    const QString id = QStringLiteral("terms_player_") + QString::number(wordPlayerCounter_++);
    auto player = soundPlayerFactoryPod().createShortSoundPlayer(id);
    std::weak_ptr<SoundPlayer> weak = player;
    connect(player.get(), &SoundPlayer::errorOccurred, this, [this, weak](const QString& message) {
        playerServiceLog().warning(QStringLiteral("Audio player error (words)"), LogError(message));
        // A late error from a word player that was already replaced is logged and changes nothing.
        if (weak.lock() == termsPlayer_) replaceTermsPlayer();
    });
    return player;
}

void PlayerService::replaceTermsPlayer() {
    // The new player is made first. If that throws, the old one stays in use; otherwise
    // termsPlayer_ already points to the new one when the old is disposed.
    auto fresh = newTermsPlayer();
    auto old = std::exchange(termsPlayer_, fresh);
    disposeQuietly(old);
}

std::shared_ptr<SoundPlayer> PlayerService::wordPlayer() {
    if (!termsPlayer_) termsPlayer_ = newTermsPlayer();
    return termsPlayer_;
}

std::shared_ptr<SoundPlayer> PlayerService::liveEffectPlayer(const QString& effect) const {
    // Null for an effect that is unknown, failed or still loading.
    auto it = liveEffectPlayers_.find(effect);
    return it == liveEffectPlayers_.end() ? nullptr : it->second;
}

QCoro::Task<void> PlayerService::stopWordPlayer() {
    // The local pointer keeps the player alive across the wait, even if an error or a reset
    // replaces it meanwhile.
    auto player = wordPlayer();
    co_await player->stop();
}

QCoro::Task<void> PlayerService::pauseWordPlayer() {
    auto player = wordPlayer();
    co_await player->pause();
}

QCoro::Task<double> PlayerService::setWordSpeed(double speed) {
    auto player = wordPlayer();
    // Skips the platform call when the rate already fits, the usual case for words at 1.0.
    if (speed == player->rate()) co_return speed;
    try {
        auto setting = withTimeout(player->setRate(speed), settings_.wordSpeed, QStringLiteral("Setting the word speed"));
        co_await setting;
        co_return speed;
    } catch (const std::exception& e) {
        playerServiceLog().warning(QStringLiteral("Word speed ") + QString::number(speed) +
                                       QStringLiteral(" could not be set"),
                                   LogError(e));
    }
    // Reached after a failed change. If 1.0 itself was refused there is nothing to fall back to.
    // Otherwise 0.75, say, is given up after at most 2000 ms by default, and 1.0 gets as long
    // again.
    if (speed == 1.0) co_return 1.0;
    try {
        auto back = withTimeout(player->setRate(1.0), settings_.wordSpeed, QStringLiteral("Setting the word speed"));
        co_await back;
    } catch (...) {
        // Ignored: 1.0 is what the player is asked to use.
    }
    co_return 1.0;
}

QCoro::Task<void> PlayerService::pauseRecordingQuietly() {
    // Does not create a recording player just to pause it.
    if (!recordingPlayer_ || recordingPlayer_->state() != SoundPlayerState::playing) co_return;
    auto player = recordingPlayer_;
    co_await player->pause();
}

QCoro::Task<void> PlayerService::playFrom(std::shared_ptr<SoundPlayer> player, QString file) {
    // One start limit in the callers covers both loading and starting.
    co_await player->setSource(file);
    co_await player->resume();
}

QCoro::Task<void> PlayerService::waitForEnd(std::shared_ptr<SoundPlayer> player, std::chrono::milliseconds limit,
                                            QString what) {
    auto watch = std::make_shared<EndWatch>(*player);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, watch.get(), &timeout_detail::Race::settled);
    timer.start(limit);
    co_await qCoro(watch.get(), &timeout_detail::Race::settled);
    // The timer leaves `ended` unset, so this tells the limit from a real end.
    if (!watch->ended) throw TimeoutError(what + QStringLiteral(" did not end"));
}

QCoro::Task<void> PlayerService::playFileWithWordPlayer(QString file) {
    auto& coordinator = appAudioSessionCoordinatorPod();
    try {
        auto player = wordPlayer();
        co_await coordinator.configurePlayer(*player);
        co_await coordinator.beginTransientPlayback();
        co_await pauseRecordingQuietly();
        const double applied = co_await setWordSpeed(1.0);
        speechPacePod().started(file, applied, clockPod().now());
        auto starting = withTimeout(playFrom(player, file), settings_.wordStart, QStringLiteral("Playing ") + file);
        co_await starting;
        // The start succeeded, so the detached hold ends the playback. The return skips the
        // release below, which would end it twice.
        holdDetached(player, settings_.wordEnd);
        co_return;
    } catch (const SoundPlayerError& e) {
        playerServiceLog().wtf(QStringLiteral("Error playing file ") + file, LogError(e));
    } catch (const TimeoutError& e) {
        playerServiceLog().wtf(QStringLiteral("Playing ") + file + QStringLiteral(" did not start"), LogError(e));
    } catch (const std::exception& e) {
        playerServiceLog().wtf(QStringLiteral("Playing ") + file + QStringLiteral(" failed"), LogError(e));
    }
    try {
        // Reached after a failure. It stands behind the handlers because co_await is not allowed
        // inside them.
        co_await coordinator.endTransientPlayback();
    } catch (...) {
        // The release was tried; nothing else holds the session for this play.
    }
}

QCoro::Task<void> PlayerService::wordBody(QString file, std::function<void(double)> onSpeed, double speed) {
    co_await pauseRecordingQuietly();
    const double applied = co_await setWordSpeed(speed);
    speechPacePod().started(file, applied, clockPod().now());
    if (onSpeed) onSpeed(applied);
    // Fetched after the waits above, during which a reset may have replaced the word player.
    auto player = wordPlayer();
    auto starting = withTimeout(playFrom(player, file), settings_.wordStart, QStringLiteral("Playing ") + file);
    co_await starting;
    const QString what = QStringLiteral("Playing ") + file;
    // Waiting here keeps the transient playback of the caller open until the word has ended. A
    // timeout throws, so `finished` is reported just for words that ended.
    co_await waitForEnd(player, settings_.wordEnd, what);
    speechPacePod().finished(file, clockPod().now());
}

QCoro::Task<void> PlayerService::playFileWithWordPlayerAndWait(QString file, std::function<void(double)> onSpeed,
                                                               double speed) {
    try {
        auto& coordinator = appAudioSessionCoordinatorPod();
        auto player = wordPlayer();
        co_await coordinator.configurePlayer(*player);
        // runTransientPlayback takes the body by value and rethrows its failure after queueing the
        // end of the playback, so no release is needed here.
        std::function<QCoro::Task<void>()> body = [this, file, onSpeed, speed] { return wordBody(file, onSpeed, speed); };
        auto running = coordinator.runTransientPlayback<void>(std::move(body));
        co_await running;
    } catch (const SoundPlayerError& e) {
        playerServiceLog().wtf(QStringLiteral("Error playing file ") + file, LogError(e));
    } catch (const TimeoutError& e) {
        playerServiceLog().wtf(QStringLiteral("Playing ") + file + QStringLiteral(" did not start or finish"), LogError(e));
    } catch (const std::exception& e) {
        playerServiceLog().wtf(QStringLiteral("Playing ") + file + QStringLiteral(" failed"), LogError(e));
    }
}

// ---- the recording player ----

SoundPlayer& PlayerService::recordingPlayer() {
    // Set once and not replaced by media resets, so the returned reference holds until this
    // service is destroyed.
    if (!recordingPlayer_) recordingPlayer_ = soundPlayerFactoryPod().createFilePlayer(QStringLiteral("recording_player"));
    return *recordingPlayer_;
}

QCoro::Task<void> PlayerService::setAudioFileFilePath(QString file, std::optional<qint64> initialPositionMs) {
    auto& player = recordingPlayer();
    co_await player.setSource(file);
    // The seek waits for the source. Without a position none is made, which differs from passing
    // 0.
    if (initialPositionMs) co_await player.seek(*initialPositionMs);
}

QCoro::Task<qint64> PlayerService::getAudioDurationRecordingPlayer(QString file) {
    auto& player = recordingPlayer();
    // Asking for a duration loads the file into the shared recording player and so replaces its
    // current source. An unknown duration is returned as 0.
    co_await player.setSource(file);
    const auto duration = player.durationMs();
    if (!duration) {
        playerServiceLog().info(QStringLiteral("Unable to retrieve audio duration."));
        co_return 0;
    }
    co_return std::as_const(*duration);
}

QCoro::Task<void> PlayerService::playWithRecordingPlayer() {
    // The counterpart of pauseRecordingQuietly: a playing word is paused before the recording
    // resumes, and no word player is created for it.
    if (termsPlayer_ && termsPlayer_->state() == SoundPlayerState::playing) {
        auto word = termsPlayer_;
        co_await word->pause();
    }
    co_await recordingPlayer().resume();
}

QCoro::Task<void> PlayerService::pauseRecordingPlayer() { co_await recordingPlayer().pause(); }
QCoro::Task<void> PlayerService::stopRecordingPlayer() { co_await recordingPlayer().stop(); }
QCoro::Task<void> PlayerService::seekRecordingPlayer(qint64 positionMs) { co_await recordingPlayer().seek(positionMs); }
QCoro::Task<void> PlayerService::setPlaybackSpeedRecordingPlayer(double speed) {
    co_await recordingPlayer().setRate(speed);
}

}  // namespace tavirol
