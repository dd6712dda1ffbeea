#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace tavirol::widget {

// How the shared audio session is set up: its category, mode and category options.
struct AudioSessionSetup {
    QString category;
    QString mode;
    QStringList options;
    bool operator==(const AudioSessionSetup&) const = default;
};

// The audio session that sounds of the process play through. Each call answers an error
// text, or none when it worked.
class AudioSession {
public:
    virtual ~AudioSession() = default;
    virtual AudioSessionSetup setup() const = 0;
    virtual std::optional<QString> setSetup(const AudioSessionSetup& setup) = 0;
    // `notifyOthers` on deactivation tells other audio that it may resume.
    virtual std::optional<QString> setActive(bool active, bool notifyOthers) = 0;
};

// The desktop has no shared audio session: the setup and the activation are kept in the
// process, so that the speaker's borrowing and handing back run the same way.
class ProcessAudioSession final : public AudioSession {
public:
    AudioSessionSetup setup() const override { return setup_; }
    std::optional<QString> setSetup(const AudioSessionSetup& setup) override;
    std::optional<QString> setActive(bool active, bool notifyOthers) override;
    bool active() const { return active_; }

private:
    AudioSessionSetup setup_{QStringLiteral("soloAmbient"), QStringLiteral("default"), {}};
    bool active_ = false;
};

}  // namespace tavirol::widget
