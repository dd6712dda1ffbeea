#pragma once
// The platform's audio session: one per process, configured for spoken audio that mixes
// with other programs' sound and lowers it, switched on while something of ours sounds.
// A phone reports interruptions (a call) and resets of its media services; the desktop has
// neither, and its session keeps the configuration and answers every switch with true.
#include "base/di/pod.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tavirol {

struct AudioSessionConfiguration {
    QString category = QStringLiteral("playback");
    int categoryOptions = 3;  // mix with others (1) and duck others (2)
    QString mode = QStringLiteral("spokenAudio");
    QString routeSharingPolicy = QStringLiteral("default");
    int setActiveOptions = 0;
    // For phones whose audio focus is asked per use.
    QString contentType = QStringLiteral("speech");
    int usage = 1;          // media
    int focusGainType = 3;  // transient, others may duck
    bool pauseWhenDucked = true;
    bool operator==(const AudioSessionConfiguration&) const = default;
};

// How short sounds sound: globally and on every short-sound player.
struct ShortSoundContext {
    QString category = QStringLiteral("playback");
    int categoryOptions = 3;
    bool speakerphone = false;
    bool stayAwake = false;
    bool operator==(const ShortSoundContext&) const = default;
};

class AudioSession : public QObject {
    Q_OBJECT
public:
    // Both may throw; the coordinator logs and recovers.
    virtual void configure(const AudioSessionConfiguration& configuration) = 0;
    virtual void setGlobalShortSoundContext(const ShortSoundContext& context) = 0;
    // True when the session switched; false when the platform refused.
    virtual bool setActive(bool active) = 0;

signals:
    // An interruption began or ended; `type` names its kind for the log.
    void interruption(bool began, const QString& type);
    // The platform rebuilt its media services: every player must be made anew.
    void mediaServicesReset();
};

class DesktopAudioSession final : public AudioSession {
public:
    void configure(const AudioSessionConfiguration& configuration) override;
    void setGlobalShortSoundContext(const ShortSoundContext& context) override;
    bool setActive(bool active) override;

    const std::optional<AudioSessionConfiguration>& configuration() const { return configuration_; }
    bool isActive() const { return active_; }

private:
    std::optional<AudioSessionConfiguration> configuration_;
    std::optional<ShortSoundContext> shortSounds_;
    bool active_ = false;
};

// Bound by the composition root.
extern const Pod<AudioSession> audioSessionPod;

}  // namespace tavirol
