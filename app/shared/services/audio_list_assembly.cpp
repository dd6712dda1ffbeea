/*
 * Builds the list in two passes. The first reads and measures each distinct clip path, so a clip
 * that cannot be used fails before any joining starts. The second walks items, repetitions and
 * clips in that order, appending frames and placing segments end to end on one running offset.
 */
#include "shared/services/audio_list_assembly.h"

#include "shared/utils/audio_duration_probe.h"
#include "shared/utils/mp3_frame_joiner.h"

#include <QFile>
#include <QFileInfo>
#include <unordered_map>

namespace tavirol {

// A start of -1 marks bounds without a segment, so the first call always sets it. Segments 500 to
// 800 and 800 to 1200 give start 500, end 1200 and duration 700.
void ListItemBounds::extend(std::int64_t segmentStart, std::int64_t segmentEnd, std::int64_t segmentDuration) {
    if (start == -1 || start > segmentStart) start = segmentStart;
    end = std::max(end, segmentEnd);
    duration += segmentDuration;
}

namespace {

struct MeasuredClip {
    Mp3AudioFrames frames;
    std::int64_t durationMs = 0;
};

// The length comes from the probe on the file, while the frames come from the bytes read here.
// Join errors are turned into AudioRenderError so that callers meet one error type.
MeasuredClip measureClip(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AudioRenderError(QStringLiteral("Cannot read audio clip ") + path);
    const QByteArray bytes = file.readAll();
    const QString name = QStringLiteral("audio clip ") + QFileInfo(path).fileName();
    const std::optional<std::int64_t> duration = AudioDurationProbe::durationMs(path);
    if (!duration || *duration <= 0)
        throw AudioRenderError(QStringLiteral("Cannot measure the length of ") + name);
    try {
        return {Mp3FrameJoiner::audioFrames(bytes, name), *duration};
    } catch (const Mp3JoinError& e) {
        throw AudioRenderError(e.detail());
    }
}

}  // namespace

ListAssembly assembleList(const std::vector<ListItemClips>& items, std::int64_t repetitionCount) {
    std::unordered_map<QString, MeasuredClip> measured;
    qsizetype bytesPerRound = 0;
    for (const auto& item : items)
        for (const auto& clip : item.clips)
            if (!measured.contains(clip.path)) {
                auto [it, _] = measured.emplace(clip.path, measureClip(clip.path));
                // A path used by several items is counted once, so the reservation below is an
                // estimate and not the exact size.
                bytesPerRound += it->second.frames.bytes.size();
            }

    ListAssembly out;
    Mp3FrameJoiner joiner;
    // A negative count reserves nothing and, like zero, yields no segments, though the clips have
    // been measured by then and may already have failed.
    joiner.reserve(bytesPerRound * std::max<std::int64_t>(repetitionCount, 0));
    std::int64_t offset = 0;
    for (const auto& item : items) {
        ListItemBounds bounds;
        for (std::int64_t j = 0; j < repetitionCount; ++j) {
            for (const auto& clip : item.clips) {
                const MeasuredClip& m = measured.at(clip.path);
                try {
                    joiner.append(m.frames, QStringLiteral("audio clip ") + QFileInfo(clip.path).fileName());
                } catch (const Mp3JoinError& e) {
                    throw AudioRenderError(e.detail());
                }
                AudioPlaybackSegment s;
                // Item 7 with "originalAudio" in its first repetition gets "7_originalAudio_0".
                s.segmentId = QString::number(item.itemId) + QLatin1Char('_') + clip.segmentType + QLatin1Char('_') +
                              QString::number(j);
                s.recordingItemId = item.itemId;
                s.segmentType = clip.segmentType;
                s.text = clip.text;
                s.audioPath = clip.path;
                s.startMs = offset;
                s.endMs = offset + m.durationMs;
                s.durationMs = m.durationMs;
                s.repetitionIndex = j;
                bounds.extend(s.startMs, s.endMs, s.durationMs);
                out.segments.push_back(std::move(s));
                // Clips of 1200 and 800 ms played twice start at 0, 1200, 2000 and 3200, for a
                // total of 4000.
                offset += m.durationMs;
            }
        }
        if (bounds.start != -1) out.bounds.emplace_back(item.itemId, bounds);
    }
    out.combined = joiner.takeBytes();
    out.totalMs = offset;
    return out;
}

}  // namespace tavirol
