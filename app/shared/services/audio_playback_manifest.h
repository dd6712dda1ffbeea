#pragma once
// The timeline of a rendered recording's combined audio, kept as "manifest.json" in the
// artifact's folder: one segment per spoken clip (a term, a translation, an example or a
// story paragraph) with its place in milliseconds, its text and the file that holds it.
//
// The file is compact UTF-8 JSON, one object with the keys "schemaVersion", "recordingId",
// "specHash", "recordingType", "totalDurationMs", "segments" in that order; each segment
// has "segmentId", "recordingItemId", "segmentType", "text", "audioPath", "startMs",
// "endMs", "durationMs", "repetitionIndex", "contentIndex" in that order, absent values as
// null. Reading is lenient about what is missing (a missing or null key takes its default,
// entries of "segments" that are no objects are skipped) and strict about types: a value
// of the wrong JSON type fails with JsonReadException, as does a text that is no object.
#include "shared/utils/json.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

struct AudioPlaybackSegment {
    QString segmentId;
    std::int64_t recordingItemId = -1;  // the AudioListPart or AudioStoryPart spoken
    QString segmentType;                // "originalAudio", "translationAudio", "exampleOfUseAudio", "paragraph"
    QString text;
    std::optional<QString> audioPath;   // the clip file of a list item, the combined file of a story
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::int64_t durationMs = 0;
    std::optional<std::int64_t> repetitionIndex;  // lists only
    std::optional<std::int64_t> contentIndex;     // stories only

    QString toJson() const;  // compact
    static AudioPlaybackSegment fromJson(const Json& j);
    bool operator==(const AudioPlaybackSegment&) const = default;
};

struct AudioPlaybackManifest {
    std::int64_t schemaVersion = 1;
    std::int64_t recordingId = -1;
    QString specHash;
    QString recordingType = QStringLiteral("list");  // "list" or "story"
    std::int64_t totalDurationMs = 0;
    std::vector<AudioPlaybackSegment> segments;  // in playing order

    QString toJson() const;
    static AudioPlaybackManifest fromJson(const Json& j);
    QString encode() const { return toJson(); }
    static AudioPlaybackManifest decode(const QString& text);

    // Every segment ends at or after its start and lasts its end minus its start, and the
    // total is the latest end; a manifest without segments is consistent.
    bool isConsistent() const;
    // The same manifest with the first occurrence of `from` in each audio path replaced
    // by `to`.
    AudioPlaybackManifest withRewrittenPaths(const QString& from, const QString& to) const;

    bool operator==(const AudioPlaybackManifest&) const = default;
};

}  // namespace tavirol
