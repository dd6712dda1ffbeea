/*
 * Supplies the player's tests with sessions, a source to load them from and waits they can end by
 * hand. The builders lay clips end to end on one timeline, so that a segment starts where the one
 * before it ended and the total is the end of the last. A test puts the built sessions into the
 * source's maps by recording id, and the source hands out copies while noting what was asked.
 */
#pragma once
// Playback sessions for the listening player's tests: a source that answers what the test
// put in it, and sessions of a list (three terms, three clips each, one second a clip) and of
// a story (one paragraph a part, three seconds each).
#include "shared/services/audio_player/audio_player_notifier.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol::test {

class FakePlaybackSessionSource final : public PlaybackSessionSource {
public:
    QCoro::Task<std::optional<AudioPlaybackSession>> loadCached(std::int64_t id) override {
        ++cachedReads;
        const auto it = cached.find(id);
        // Returns a copy, so the entry can be read again. An id that is not in the map gives no
        // session, which is not an error.
        co_return it == cached.end() ? std::nullopt : std::optional<AudioPlaybackSession>(it->second);
    }
    QCoro::Task<std::optional<AudioPlaybackSession>> load(std::int64_t id, bool rebuild) override {
        // Noted before the throw, so failed loads appear in the list as well. The rebuild flag is
        // only recorded; it does not change the answer.
        loads.push_back({id, rebuild});
        if (throwOnLoad) throw AppError(QStringLiteral("renderer failed"));
        const auto it = rendered.find(id);
        co_return it == rendered.end() ? std::nullopt : std::optional<AudioPlaybackSession>(it->second);
    }
    QCoro::Task<std::vector<Recording>> sortedRecordingsOfCurrentPair() override {
        ++listReads;
        // The const view forces a copy, which leaves the list in place for the next read.
        co_return std::as_const(recordings);
    }

    std::map<std::int64_t, AudioPlaybackSession> cached;
    std::map<std::int64_t, AudioPlaybackSession> rendered;
    std::vector<Recording> recordings;
    std::vector<std::pair<std::int64_t, bool>> loads;
    bool throwOnLoad = false;
    int cachedReads = 0;
    int listReads = 0;
};

// Waits that end when the test says so; each asked duration is kept.
class ManualWaits {
public:
    // The returned function refers to this object, which must outlive it.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> function() {
        return [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
            asked.push_back(d);
            // The wait takes the gate current at its start and holds it in its own frame, so it
            // survives the swap in releaseAll. Nothing is read through the captured pointer after
            // the suspension, when the closure may be gone.
            auto gate = gate_;
            co_await qCoro(gate.get(), &QObject::objectNameChanged);
        };
    }
    void releaseAll() {
        auto gate = gate_;
        // The new gate is in place before the old one signals, so a wait begun by resumed code is
        // not ended by this same release. A new object is needed each time because its name is
        // empty: setting the same name twice would emit no change.
        gate_ = std::make_shared<QObject>();
        gate->setObjectName(QStringLiteral("released"));
    }
    std::vector<std::chrono::milliseconds> asked;

private:
    std::shared_ptr<QObject> gate_ = std::make_shared<QObject>();
};

inline Recording listRecording(std::int64_t id, const QString& name) {
    Recording r;
    r.id = id;
    r.name = name;
    r.recordingType = RecordingType::list;
    return r;
}

inline AudioListPart listPart(std::int64_t id, const QString& term, const QString& translation, const QString& example) {
    AudioListPart p;
    p.id = id;
    p.originalText = term;
    p.translationText = translation;
    p.exampleOfUseText = example;
    return p;
}

// Parts (id*10+1 ...) with one clip a second: term, translation, example.
inline AudioPlaybackSession listSession(std::int64_t id, const QString& name, std::vector<AudioListPart> parts,
                                        const QString& combined = QStringLiteral("/tmp/combined.mp3")) {
    AudioPlaybackSession s;
    s.recording.recording = listRecording(id, name);
    s.recording.audioListParts = parts;
    s.renderSpec.recordingId = id;
    // Switched on together to agree with the three clips made for each part below.
    s.renderSpec.playTerm = s.renderSpec.playTranslation = s.renderSpec.playExample = true;
    s.playbackManifest.recordingId = id;
    // Runs on across parts and is not reset: the first part covers 0 to 3000, the second starts at
    // 3000, and three parts end at 9000.
    std::int64_t at = 0;
    for (const auto& p : parts) {
        const std::pair<const char*, std::optional<QString>> clips[] = {
            {"originalAudio", p.originalText}, {"translationAudio", p.translationText}, {"exampleOfUseAudio", p.exampleOfUseText}};
        for (const auto& [type, text] : clips) {
            AudioPlaybackSegment seg;
            seg.recordingItemId = p.id;
            seg.segmentType = QString::fromLatin1(type);
            // An unset text becomes empty but still takes its second, so the timing of later clips
            // does not depend on the texts.
            seg.text = text.value_or(QString());
            seg.startMs = at;
            seg.endMs = at + 1000;
            seg.durationMs = 1000;
            s.playbackManifest.segments.push_back(seg);
            at += 1000;
        }
    }
    s.playbackManifest.totalDurationMs = at;
    s.combinedAudioFile = combined;
    return s;
}

// With the default id 7 the parts are 71, 72 and 73, the length is 9000 ms and the file is
// "/tmp/combined_7.mp3". Building the ids from the session's id keeps the parts of different
// sessions apart.
inline AudioPlaybackSession threeTermSession(std::int64_t id = 7, const QString& name = QStringLiteral("Kitchen words")) {
    return listSession(id, name,
                       {listPart(id * 10 + 1, QStringLiteral("la cuchara"), QStringLiteral("the spoon"),
                                 QStringLiteral("Necesito una cuchara para la sopa.")),
                        listPart(id * 10 + 2, QStringLiteral("el tenedor"), QStringLiteral("the fork"),
                                 QStringLiteral("El tenedor está en la mesa.")),
                        listPart(id * 10 + 3, QStringLiteral("la olla"), QStringLiteral("the pot"),
                                 QStringLiteral("La olla está caliente."))},
                       QStringLiteral("/tmp/combined_") + QString::number(id) + QStringLiteral(".mp3"));
}

inline AudioPlaybackSession storySession(std::int64_t id, const QString& name, const std::vector<QString>& paragraphs) {
    AudioPlaybackSession s;
    s.recording.recording = listRecording(id, name);
    // The kind is stored in three places, here, in the render spec and as text in the manifest,
    // and they have to agree.
    s.recording.recording.recordingType = RecordingType::story;
    s.renderSpec.recordingId = id;
    s.renderSpec.recordingType = AudioRenderSpecRecordingType::story;
    s.renderSpec.playTerm = true;
    s.playbackManifest.recordingId = id;
    s.playbackManifest.recordingType = QStringLiteral("story");
    std::int64_t at = 0;
    std::int64_t index = 0;
    for (const auto& text : paragraphs) {
        AudioStoryPart part;
        // For session 7 the ids run from 71. Ten paragraphs reach 80, and an eleventh would share
        // 81 with the first part of session 8.
        part.id = id * 10 + 1 + index;
        part.storyText = text;
        s.recording.audioStoryParts.push_back(part);
        AudioPlaybackSegment seg;
        seg.recordingItemId = part.id;
        seg.segmentType = QStringLiteral("paragraph");
        seg.text = text;
        seg.startMs = at;
        seg.endMs = at + 3000;
        seg.durationMs = 3000;
        // Counts from 0 and is raised only after its use here, so the part id and the index belong
        // to the same paragraph. The second paragraph of session 7 has id 72, index 1 and runs
        // from 3000 to 6000.
        seg.contentIndex = index++;
        s.playbackManifest.segments.push_back(seg);
        at += 3000;
    }
    // Without paragraphs this is 0 and the manifest has no segments.
    s.playbackManifest.totalDurationMs = at;
    s.combinedAudioFile = QStringLiteral("/tmp/story_") + QString::number(id) + QStringLiteral(".mp3");
    return s;
}

}  // namespace tavirol::test
