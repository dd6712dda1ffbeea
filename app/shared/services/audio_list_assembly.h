#pragma once
// The timeline and the combined audio of an audio list, from the clip files the backend
// spoke. Pure file work (no database, no network), so it may run on a worker thread.
//
// Each clip file is read, measured (AudioDurationProbe) and cut to its audio frames
// (Mp3FrameJoiner) once, however many repetitions play it. For each item and repetition j
// the item's clips play in the order given; a segment starts where the previous one ended
// and lasts its clip's length. A clip that cannot be measured, lasts 0 ms or differs in
// format from the others fails with AudioRenderError.
#include "base/errors/app_error.h"
#include "shared/services/audio_playback_manifest.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tavirol {

// A rendering that cannot go on; its detail is what the failed artifact keeps.
class AudioRenderError : public AppError {
public:
    using AppError::AppError;
};

struct ListClipFile {
    QString path;         // the clip file
    QString segmentType;  // "originalAudio", "translationAudio", "exampleOfUseAudio"
    QString text;         // the item's text as stored
};

struct ListItemClips {
    std::int64_t itemId = -1;
    std::vector<ListClipFile> clips;  // in playing order
};

// The place of one item in the combined audio: its first start, its last end and the sum
// of its segments' lengths. Empty: start −1.
struct ListItemBounds {
    std::int64_t start = -1;
    std::int64_t end = 0;
    std::int64_t duration = 0;
    void extend(std::int64_t segmentStart, std::int64_t segmentEnd, std::int64_t segmentDuration);
};

struct ListAssembly {
    std::vector<AudioPlaybackSegment> segments;
    QByteArray combined;
    std::int64_t totalMs = 0;
    // Items with at least one segment, in the order they first produced one.
    std::vector<std::pair<std::int64_t, ListItemBounds>> bounds;
};

ListAssembly assembleList(const std::vector<ListItemClips>& items, std::int64_t repetitionCount);

}  // namespace tavirol
