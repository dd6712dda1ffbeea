/*
 * Only remembers the last setup and activation; nothing can fail here, so both calls always answer
 * none.
 */
#include "widget_audio_session.h"

namespace tavirol::widget {

std::optional<QString> ProcessAudioSession::setSetup(const AudioSessionSetup& setup) {
    setup_ = setup;
    return std::nullopt;
}

std::optional<QString> ProcessAudioSession::setActive(bool active, bool) {
    active_ = active;
    return std::nullopt;
}

}  // namespace tavirol::widget
