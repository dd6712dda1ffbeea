/*
 * Keeps the last audio configuration and the last on/off request in memory and writes a debug line
 * for both, without touching a sound device. The calls don't depend on each other: a switch
 * succeeds even when nothing was configured before.
 */
#include "platform/audio_session.h"

#include "services/logger/logger_service.h"

namespace tavirol {

const Pod<AudioSession> audioSessionPod;

namespace {
const DevLogger& desktopAudioSessionLog() {
    static const DevLogger logger(QStringLiteral("audio_session"));
    return logger;
}
}  // namespace

void DesktopAudioSession::configure(const AudioSessionConfiguration& configuration) {
    configuration_ = configuration;
    desktopAudioSessionLog().debug(QStringLiteral("Session configured: ") + configuration.category + QStringLiteral(", ") +
                                   configuration.mode + QStringLiteral(", options ") +
                                   QString::number(configuration.categoryOptions));
}

void DesktopAudioSession::setGlobalShortSoundContext(const ShortSoundContext& context) { shortSounds_ = context; }

// Nothing can refuse the switch here, so repeating the current value also returns true.
bool DesktopAudioSession::setActive(bool active) {
    active_ = active;
    desktopAudioSessionLog().debug(QStringLiteral("Session ") + (active ? QStringLiteral("on") : QStringLiteral("off")));
    return true;
}

}  // namespace tavirol
