/*
 * Turns the player's state into three display values and republishes them when one differs. Free
 * functions do the computing, and refresh() runs them once at construction and again on each
 * stateChanged, with errors contained by guarded.
 */
#include "shared/widgets/audio_tab_state.h"

#include "shared/helpers/guarded.h"
#include "shared/services/audio_player/audio_player_notifier.h"
#include "shared/utils/duration_formatter.h"

#include <chrono>

namespace tavirol {

QString audioTabStatus(const AudioPlayerState& state) {
    // Loading wins over whatever the player state says, so it is tested first.
    if (state.isLoading) return QStringLiteral("loading");
    switch (state.recordingPlayerState) {
    case RecordingPlayerState::playing: return QStringLiteral("playing");
    case RecordingPlayerState::paused: return QStringLiteral("paused");
    case RecordingPlayerState::stopped: break;
    }
    return QStringLiteral("stopped");
}

double audioTabProgress(const AudioPlayerState& state) {
    // Guards the division while no duration is known. 65000 of 200000 ms gives 0.325; the result
    // is not clamped.
    if (state.totalDurationMs < 1) return 0;
    return static_cast<double>(state.currentPositionMs) / static_cast<double>(state.totalDurationMs);
}

QString audioTabPositionLabel(const AudioPlayerState& state) {
    using std::chrono::milliseconds;
    return DurationFormatter::format(milliseconds(state.currentPositionMs)) + QLatin1Char('/') +
           DurationFormatter::format(milliseconds(state.totalDurationMs));
}

AudioTabState::AudioTabState(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Following the player"), [&] {
        connect(audioPlayerStateProvider.get().get(), &AudioPlayerNotifier::stateChanged, this, &AudioTabState::refresh);
        refresh();
    });
}

void AudioTabState::refresh() {
    guarded(log_, QStringLiteral("Reading the player"), [&] {
        const AudioPlayerState& s = audioPlayerStateProvider().state();
        QString status = audioTabStatus(s);
        const double progress = audioTabProgress(s);
        QString label = audioTabPositionLabel(s);
        // Ticks that alter nothing visible end here, without a signal.
        if (status == status_ && progress == progress_ && label == positionLabel_) return;
        status_ = std::move(status);
        progress_ = progress;
        positionLabel_ = std::move(label);
        // The three properties share this signal, so all fields are stored before it goes out.
        emit changed();
    });
}

}  // namespace tavirol
