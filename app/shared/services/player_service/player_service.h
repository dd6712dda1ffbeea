#pragma once
// Plays every sound of the application on three kinds of player: one short-sound player per
// sound effect (made on first use and kept), the word player for spoken words, and the
// seekable recording player. Effects play only while the sound-effects switch is on. Every
// effect and spoken word holds the audio session as a transient playback until it ends; a
// reset of the platform's media services rebuilds the short-sound players. Failures are
// logged, never passed to the screens.
#include "base/async/with_timeout.h"
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tavirol {

class SoundPlayer;
class DevLogger;

struct PlayerServiceSettings {
    std::chrono::milliseconds effectRewind{2000};
    std::chrono::milliseconds effectResume{2000};
    std::chrono::milliseconds effectSource{5000};
    std::chrono::milliseconds effectHold{6000};
    std::chrono::milliseconds wordStart{5000};
    std::chrono::milliseconds wordEnd{120000};
    std::chrono::milliseconds wordSpeed{2000};
    std::chrono::milliseconds effectAfter{450};
};

class PlayerService : public QObject {
    Q_OBJECT
public:
    // The asset path of an effect by its name ("pairMatched" -> "sounds/pair_matched.mp3");
    // the file is that path under the host's assets.
    using EffectPath = std::function<QString(const QString& effect)>;

    explicit PlayerService(EffectPath effectPath, PlayerServiceSettings settings = {});
    ~PlayerService() override;

    // ---- sound effects: each starts the effect and returns at once ----
    void playPositiveSound() { startEffect(QStringLiteral("positive")); }
    void playNegativeSound() { startEffect(QStringLiteral("negative")); }
    void playSuccessSound() { startEffect(QStringLiteral("success")); }
    void playMascotSound() { startEffect(QStringLiteral("mascotSound")); }
    void playPairMatchedSound() { startEffect(QStringLiteral("pairMatched")); }
    void playStreakSound() { startEffect(QStringLiteral("streak")); }
    void playStreakFreezeSound() { startEffect(QStringLiteral("streakFreeze")); }
    void playSelectSound() { startEffect(QStringLiteral("select")); }
    void playPurchaseSound() { startEffect(QStringLiteral("purchase")); }
    void playRewardSound() { startEffect(QStringLiteral("reward")); }
    void playDogMunchSound() { startEffect(QStringLiteral("dogMunch")); }
    void playComboSound() { startEffect(QStringLiteral("combo")); }
    void playWordAddedSound() { startEffect(QStringLiteral("wordAdded")); }
    // treatLand1, treatLand2, treatLand3 in turn.
    void playTreatLandSound();
    // The streak effect a moment later, when effects are on now and then.
    void playEffectAfter();
    // The one way an effect plays; completes once it started (or failed, logged).
    QCoro::Task<void> playSoundEffect(QString effect);
    // Makes the players of the lesson's effects in advance.
    QCoro::Task<void> prepareLessonSoundEffects();
    // Keeps a transient playback until the player ends (completed, stopped, disposed) or
    // `maxHold` passed, then runs `release`.
    QCoro::Task<void> holdSessionUntilFinished(std::shared_ptr<SoundPlayer> player,
                                               std::function<QCoro::Task<void>()> release,
                                               std::chrono::milliseconds maxHold);

    // ---- the word player ----
    QCoro::Task<void> stopWordPlayer();
    QCoro::Task<void> pauseWordPlayer();
    // Plays a file at normal speed; completes once it started or failed (logged).
    QCoro::Task<void> playFileWithWordPlayer(QString file);
    // Plays a file at `speed` and completes when it ended; `onSpeed` hears the speed used.
    QCoro::Task<void> playFileWithWordPlayerAndWait(QString file, std::function<void(double)> onSpeed, double speed);
    // The speed actually applied (1.0 when the player refused the one asked for).
    QCoro::Task<double> setWordSpeed(double speed);

    // ---- the recording player ----
    QCoro::Task<void> setAudioFileFilePath(QString file, std::optional<qint64> initialPositionMs = std::nullopt);
    QCoro::Task<qint64> getAudioDurationRecordingPlayer(QString file);
    QCoro::Task<void> playWithRecordingPlayer();
    QCoro::Task<void> pauseRecordingPlayer();
    QCoro::Task<void> stopRecordingPlayer();
    QCoro::Task<void> seekRecordingPlayer(qint64 positionMs);
    QCoro::Task<void> setPlaybackSpeedRecordingPlayer(double speed);
    // Its position updates come from its positionChanged signal.
    SoundPlayer& recordingPlayer();

    // The live players, for the screens' tests and the log.
    std::shared_ptr<SoundPlayer> liveEffectPlayer(const QString& effect) const;
    std::shared_ptr<SoundPlayer> wordPlayer();

private:
    using PendingPlayer = timeout_detail::Outcome<std::shared_ptr<SoundPlayer>>;

    void startEffect(const QString& effect);
    QString effectFile(const QString& effect) const;
    std::shared_ptr<PendingPlayer> effectPlayer(const QString& effect);
    QCoro::Task<std::shared_ptr<SoundPlayer>> createEffectPlayer(QString effect, std::shared_ptr<PendingPlayer> entry);
    void dropEffectPlayer(const QString& effect, const std::shared_ptr<SoundPlayer>& player);
    void hookToMediaResets();
    void rebuildAllPlayers();
    std::shared_ptr<SoundPlayer> newTermsPlayer();
    void replaceTermsPlayer();
    QCoro::Task<void> pauseRecordingQuietly();
    QCoro::Task<void> playFrom(std::shared_ptr<SoundPlayer> player, QString file);
    QCoro::Task<void> waitForEnd(std::shared_ptr<SoundPlayer> player, std::chrono::milliseconds limit, QString what);
    QCoro::Task<void> wordBody(QString file, std::function<void(double)> onSpeed, double speed);
    void releaseDetached();
    void holdDetached(std::shared_ptr<SoundPlayer> player, std::chrono::milliseconds maxHold);

    EffectPath effectPath_;
    PlayerServiceSettings settings_;
    std::map<QString, std::shared_ptr<PendingPlayer>> effectPlayers_;
    std::map<QString, std::shared_ptr<SoundPlayer>> liveEffectPlayers_;
    int effectCounter_ = 0;
    std::shared_ptr<SoundPlayer> termsPlayer_;
    int wordPlayerCounter_ = 0;
    std::shared_ptr<SoundPlayer> recordingPlayer_;
    bool hookedToResets_ = false;
    int treatLandCounter_ = 0;
};

// Plays the host's sounds under their conventional names; the composition root binds the
// one that reads the asset table.
extern const Pod<PlayerService> audioPlayerServicePod;

}  // namespace tavirol
