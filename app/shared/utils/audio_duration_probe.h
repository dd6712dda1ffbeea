#pragma once
// The playing length of an MP3 file, measured by libmpg123 without playing it: every frame
// header is scanned with gapless trimming off, so the length is that of the audio frames
// as they play inside a joined stream (a leading "Xing"/"Info" header frame is no audio).
// Safe to call from any thread.
#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

class AudioDurationProbe {
public:
    // Whole milliseconds (rounded to the nearest), or none when the file cannot be opened
    // or decoded or holds no audio frames.
    static std::optional<std::int64_t> durationMs(const QString& path);
};

}  // namespace tavirol
