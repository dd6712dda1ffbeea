#pragma once
// The system media controls as a test sees them: every published state and item is kept in
// order, and the test sends the system's commands.
#include "platform/media_controls.h"

#include <vector>

namespace tavirol::test {

class FakeMediaControls final : public MediaControls {
public:
    void start(const MediaControlsConfiguration& c) override {
        ++starts;
        if (failStart) throw AppError(QStringLiteral("no media controls"));
        configuration = c;
    }
    void publishState(const MediaPlaybackState& s) override { states.push_back(s); }
    void publishItem(const MediaItem& i) override { items.push_back(i); }

    const MediaPlaybackState& lastState() const { return states.back(); }
    const MediaItem& lastItem() const { return items.back(); }

    void sendPlayPause() { emit playPauseRequested(); }
    void sendPlay() { emit playRequested(); }
    void sendPause() { emit pauseRequested(); }
    void sendStop() { emit stopRequested(); }
    void sendSeek(qint64 ms) { emit seekRequested(ms); }
    void sendSkip(qint64 ms) { emit skipRequested(ms); }

    int starts = 0;
    bool failStart = false;
    std::optional<MediaControlsConfiguration> configuration;
    std::vector<MediaPlaybackState> states;
    std::vector<MediaItem> items;
};

}  // namespace tavirol::test
