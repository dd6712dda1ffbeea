/*
 * Binds factories for the system media controls and for the log-out reset, which works on the
 * shared audio player itself.
 */
#include "main/listening_player_bindings.h"

#include "features/user_preferences/user_preferences_ports.h"
#include "platform/desktop_media_controls.h"
#include "shared/services/audio_player/audio_player_notifier.h"

namespace tavirol {

namespace {

class PlayerReset final : public RecordingPlayerReset {
public:
    void resetState() override {
        auto& player = audioPlayerStateProvider();
        // Stopping comes before the reset, so whatever state stop() leaves behind is cleared as
        // well.
        if (player.state().recordingPlayerState != RecordingPlayerState::stopped) player.stop();
        player.resetState();
    }
};

}  // namespace

void bindListeningPlayerServices() {
    mediaControlsPod.bind([] { return makeDesktopMediaControls(); });
    recordingPlayerResetPod.bind([] { return std::make_shared<PlayerReset>(); });
}

}  // namespace tavirol
