// The pieces a rendering is made of: joining MP3 clips, measuring them, the playback
// manifest and the timing of story paragraphs.
#include "shared/services/audio_playback_manifest.h"
#include "shared/services/audio_renderer_service.h"
#include "shared/utils/audio_duration_probe.h"
#include "shared/utils/mp3_frame_joiner.h"
#include "support/mp3_fixture.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// 576 samples at 22,050 per second last about 26.12 ms.
constexpr double kFrameMs22k = 576.0 * 1000.0 / 22050.0;  // one MPEG-2 layer III frame at 22.05 kHz

class Mp3FrameJoinerTest : public TempDirTest {
protected:
    // The file object closes when the function returns, so the bytes are on disk before the caller
    // uses the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
};

// A clip may carry an ID3v2 tag in front, an Info or Xing header frame, and an ID3v1 tag at the
// end. Left inside a joined file, these would sit between the clips, so audioFrames() strips them
// before the joiner sees the bytes.
TEST_F(Mp3FrameJoinerTest, JoinedClipsLoseTheirTagsAndHeaderFramesAndDecodeToTheSumOfTheirFrames) {
    struct Case {
        const char* name;
        Mp3ClipOptions options;
    };
    for (const Case& c : {Case{"lame's Info frame", {}},
                          Case{"ID3v2, Info frame and ID3v1", {.id3v2 = true, .id3v1 = true}},
                          Case{"bare frames", {.infoFrame = false}},
                          Case{"stereo at 44.1 kHz", {.sampleRate = 44100, .channels = 2, .bitrateKbps = 128}}}) {
        SCOPED_TRACE(c.name);
        const QByteArray first = encodeMp3(1000, c.options);
        const QByteArray second = encodeMp3(700, c.options);
        const Mp3AudioFrames a = Mp3FrameJoiner::audioFrames(first);
        const Mp3AudioFrames b = Mp3FrameJoiner::audioFrames(second);
        EXPECT_EQ(a.sampleRate, c.options.sampleRate);
        EXPECT_EQ(a.channels, c.options.channels);
        for (const auto* frames : {&a, &b}) {
            EXPECT_FALSE(frames->bytes.startsWith("ID3"));
            // An MPEG frame begins with a sync pattern whose first byte is 0xFF, so the bytes must
            // start right at a frame.
            EXPECT_EQ(static_cast<unsigned char>(frames->bytes[0]), 0xFF);
            // The header frame comes first in a clip and names itself near its start, so looking
            // at the first 200 bytes is enough.
            EXPECT_FALSE(frames->bytes.left(200).contains("Info") || frames->bytes.left(200).contains("Xing"));
            // An ID3v1 tag is the last 128 bytes of a file and begins with "TAG".
            EXPECT_NE(frames->bytes.right(128).left(3), "TAG");
        }

        Mp3FrameJoiner joiner;
        joiner.append(a);
        joiner.append(b);
        joiner.append(a);
        // The first clip is added twice, so it counts twice in the sum.
        EXPECT_EQ(joiner.samples(), 2 * a.samples + b.samples);
        // Each clip decodes as its own frames; joined, the decoder plays every frame of all three.
        const DecodedMp3 clip = decodeMp3Bytes(first);
        ASSERT_TRUE(clip.ok) << clip.error.toStdString();
        // The decoder gives one mono value for each moment in time, so the sizes match for the
        // stereo clip too: samples are counted per channel, not summed over both.
        EXPECT_EQ(static_cast<std::int64_t>(clip.mono.size()), a.samples);
        const QString joined = write(QStringLiteral("joined.mp3"), joiner.bytes());
        const DecodedMp3 all = decodeMp3File(joined);
        ASSERT_TRUE(all.ok) << all.error.toStdString();
        // The comparison is exact, so a single frame lost at a seam between clips would fail it.
        EXPECT_EQ(static_cast<std::int64_t>(all.mono.size()), joiner.samples());
        const auto probed = AudioDurationProbe::durationMs(joined);
        ASSERT_TRUE(probed);
        // The probe answers in whole milliseconds while the decoder's length has a fraction, hence
        // the tolerance.
        EXPECT_NEAR(double(*probed), all.durationMs(), 1.0);
    }
}

// The first clip sets the format that later ones must match. The label passed along with a clip is
// what the error message calls it.
TEST_F(Mp3FrameJoinerTest, ClipsOfAnotherFormatOrWithoutFramesAreRefusedByName) {
    Mp3FrameJoiner joiner;
    joiner.append(Mp3FrameJoiner::audioFrames(encodeMp3(500)), QStringLiteral("clip a"));
    const auto other = Mp3FrameJoiner::audioFrames(encodeMp3(500, {.sampleRate = 44100, .bitrateKbps = 128}));
    // Caught by hand instead of with EXPECT_THROW because the message is checked as well.
    // ADD_FAILURE is reached only when nothing was thrown.
    try {
        joiner.append(other, QStringLiteral("clip b"));
        ADD_FAILURE() << "joined a 44.1 kHz clip to 22.05 kHz ones";
    } catch (const Mp3JoinError& e) {
        EXPECT_EQ(e.detail(), "Audio clips differ in format: the clip b is 44100 Hz mono, the clips before it are 22050 Hz mono");
    }
    // This clip differs from the first only in its channels, so the channel count alone is enough
    // to refuse it.
    const auto stereo = Mp3FrameJoiner::audioFrames(encodeMp3(500, {.channels = 2}));
    EXPECT_THROW(joiner.append(stereo), Mp3JoinError);

    // Words, nothing, and a clip cut inside its first frame after the header frame.
    for (const QByteArray& bad : {QByteArray("not audio at all, just words"), QByteArray(),
                                  encodeMp3(500).left(300)}) {
        try {
            // These clips are refused while their frames are being read, before any joiner is
            // involved.
            Mp3FrameJoiner::audioFrames(bad, QStringLiteral("clip c"));
            ADD_FAILURE() << bad.left(20).toStdString();
        } catch (const Mp3JoinError& e) {
            EXPECT_EQ(e.detail(), "The clip c holds no MPEG audio frames");
        }
    }
}

TEST_F(Mp3FrameJoinerTest, TheProbeGivesTheFramesThatPlayOrNothingForWhatCannotBeRead) {
    const QString clip = write(QStringLiteral("clip.mp3"), encodeMp3(1000, {.id3v2 = true}));
    const auto ms = AudioDurationProbe::durationMs(clip);
    ASSERT_TRUE(ms);
    const DecodedMp3 decoded = decodeMp3File(clip);
    ASSERT_TRUE(decoded.ok);
    // The ID3v2 tag and the header frame take up bytes but no playing time. If the probe counted
    // the header frame, it would be about 26 ms off and miss this tolerance.
    EXPECT_NEAR(double(*ms), decoded.durationMs(), 0.5);
    EXPECT_GE(*ms, 1000);
    // An encoder fills whole frames, so a clip of 1000 ms plays a little longer. Three frames
    // allow for about 78 ms.
    EXPECT_LT(*ms, 1000 + 3 * kFrameMs22k);

    // A missing file, a file of words and an empty file all give no value, so a caller cannot
    // mistake them for a clip of length 0.
    EXPECT_FALSE(AudioDurationProbe::durationMs(path("missing.mp3")));
    EXPECT_FALSE(AudioDurationProbe::durationMs(write(QStringLiteral("words.mp3"), QByteArray("no audio in here"))));
    EXPECT_FALSE(AudioDurationProbe::durationMs(write(QStringLiteral("empty.mp3"), QByteArray())));
}

// The duration is passed in and not computed from start and end, so a test can build a segment
// that contradicts itself.
AudioPlaybackSegment segment(std::int64_t start, std::int64_t end, std::int64_t duration) {
    AudioPlaybackSegment s;
    s.startMs = start;
    s.endMs = end;
    s.durationMs = duration;
    return s;
}

TEST(AudioPlaybackManifestTest, WritesTheKeysInOrderAndReadsBackEqual) {
    // The schema version and the recording type are not set here, so the 1 and the "list" in the
    // text below are the defaults.
    AudioPlaybackManifest m;
    m.recordingId = 7;
    m.specHash = "00a1b2c3d4e5f607";
    m.totalDurationMs = 1200;
    AudioPlaybackSegment s = segment(0, 1200, 1200);
    s.segmentId = "3_originalAudio_0";
    s.recordingItemId = 3;
    s.segmentType = "originalAudio";
    s.text = "Say \"hi\"";
    s.audioPath = "/a/3_cat_originalAudio.mp3";
    s.repetitionIndex = 0;
    m.segments = {s};
    const QString text = m.encode();
    // The whole text is compared, which fixes the order of the keys, the absence of spaces and the
    // escaping of quotes. An unset optional such as contentIndex is written as null and not left
    // out.
    EXPECT_EQ(text, R"({"schemaVersion":1,"recordingId":7,"specHash":"00a1b2c3d4e5f607","recordingType":"list",)"
                    R"("totalDurationMs":1200,"segments":[{"segmentId":"3_originalAudio_0","recordingItemId":3,)"
                    R"("segmentType":"originalAudio","text":"Say \"hi\"","audioPath":"/a/3_cat_originalAudio.mp3",)"
                    R"("startMs":0,"endMs":1200,"durationMs":1200,"repetitionIndex":0,"contentIndex":null}]})");
    EXPECT_EQ(AudioPlaybackManifest::decode(text), m);
}

TEST(AudioPlaybackManifestTest, ReadingFillsDefaultsSkipsNonObjectsAndRefusesWrongTypes) {
    // The 3 and the "y" are skipped without an error, so the second segment read is the fourth
    // element of the array. A null repetitionIndex reads as unset.
    const auto m = AudioPlaybackManifest::decode(R"({"segments":[{"segmentId":"x"},3,"y",{"repetitionIndex":null}]})");
    EXPECT_EQ(m.schemaVersion, 1);
    // Missing ids become -1 and missing times 0, while a missing path stays unset.
    EXPECT_EQ(m.recordingId, -1);
    EXPECT_EQ(m.recordingType, "list");
    EXPECT_EQ(m.totalDurationMs, 0);
    ASSERT_EQ(m.segments.size(), 2u);
    EXPECT_EQ(m.segments[0].segmentId, "x");
    EXPECT_EQ(m.segments[0].recordingItemId, -1);
    EXPECT_EQ(m.segments[0].startMs + m.segments[0].endMs + m.segments[0].durationMs, 0);
    EXPECT_FALSE(m.segments[0].audioPath);
    EXPECT_FALSE(m.segments[1].repetitionIndex);

    // A missing key is filled in, but a wrong type is refused: a number in quotes, a fraction
    // where a whole number belongs, or an object in place of the array. Text that is not JSON
    // raises the same exception, so a reader has one type to catch.
    for (const char* bad : {R"({"recordingId":"7"})", R"({"segments":[{"startMs":"0"}]})", R"({"segments":{}})",
                            R"({"specHash":5})", R"([])", R"(not json)", R"({"totalDurationMs":1.5})"}) {
        EXPECT_THROW(AudioPlaybackManifest::decode(QString::fromUtf8(bad)), JsonReadException) << bad;
    }
}

// A duration must equal end minus start, and the total must equal the latest end. Segments may
// overlap or leave gaps between them.
TEST(AudioPlaybackManifestTest, ConsistencyAsksOrderedSegmentsOfTheirLengthEndingAtTheTotal) {
    struct Case {
        const char* name;
        std::vector<AudioPlaybackSegment> segments;
        std::int64_t total;
        bool consistent;
    };
    // In the last row the ends are 900, 700 and 1100, so the total must be 1100. The second
    // segment starts inside the first, and nothing plays from 900 to 1000; neither matters. With
    // no segments there is no end to compare, so even 4321 passes.
    const std::vector<Case> cases{
        {"no segments, any total", {}, 4321, true},
        {"one segment short of the total", {segment(0, 1200, 1200)}, 1300, false},
        {"one segment ending at the total", {segment(0, 1200, 1200)}, 1200, true},
        {"a duration one off", {segment(0, 1200, 1199)}, 1200, false},
        {"an end before its start", {segment(500, 400, -100)}, 500, false},
        {"overlaps and gaps, total the latest end", {segment(0, 900, 900), segment(500, 700, 200), segment(1000, 1100, 100)}, 1100, true},
    };
    for (const auto& c : cases) {
        AudioPlaybackManifest m;
        m.segments = c.segments;
        m.totalDurationMs = c.total;
        EXPECT_EQ(m.isConsistent(), c.consistent) << c.name;
    }
}

TEST(AudioPlaybackManifestTest, MovingTheFolderRewritesTheFirstOccurrenceOfItsPathOnly) {
    // The temporary path is the final one with ".tmp" added, so the rewrite has to match the
    // longer text for the suffix to disappear.
    const QString temp = "/s/audio_recordings/4/00a1b2c3d4e5f607.tmp";
    const QString final = "/s/audio_recordings/4/00a1b2c3d4e5f607";
    AudioPlaybackManifest m;
    m.specHash = "00a1b2c3d4e5f607";
    AudioPlaybackSegment clip = segment(0, 10, 10);
    clip.audioPath = temp + "/1_cat_originalAudio.mp3";
    AudioPlaybackSegment odd = segment(10, 20, 10);
    // The folder's path occurs twice in this one. Only the first occurrence is the folder the file
    // lies in, and the second must survive the move.
    odd.audioPath = temp + "/x" + temp;
    AudioPlaybackSegment none = segment(20, 30, 10);
    m.segments = {clip, odd, none};
    // The move comes back as a new manifest. The hash and the times are carried over, and a
    // segment without a path stays without one.
    const auto moved = m.withRewrittenPaths(temp, final);
    EXPECT_EQ(moved.segments[0].audioPath, final + "/1_cat_originalAudio.mp3");
    EXPECT_EQ(moved.segments[1].audioPath, final + "/x" + temp);
    EXPECT_FALSE(moved.segments[2].audioPath);
    EXPECT_EQ(moved.specHash, m.specHash);
    EXPECT_EQ(moved.segments[0].startMs, 0);
}

// Ids count from 10 and texts from 0, so mixing up a part's id and its index shows: the second
// part has id 11 and the text "Paragraph 1.".
std::vector<AudioStoryPart> storyParts(int n) {
    std::vector<AudioStoryPart> parts;
    for (int i = 0; i < n; ++i) {
        AudioStoryPart p;
        p.id = 10 + i;
        p.storyText = QStringLiteral("Paragraph %1.").arg(i);
        parts.push_back(p);
    }
    return parts;
}

// The timing takes two steps: storySegments() gives each part its span, and
// normalizeStorySegments() then makes the last one end at the duration. The spans below are the
// result of both.
TEST(AudioRendererStoryTimingTest, ParagraphsAreSplitEvenlyOrTimedByTheirIndexAndOnlyTheLastMeetsTheEnd) {
    using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;
    struct Case {
        const char* name;
        int parts;
        // Each entry is an index, a start and an end, and either time may be missing. Entries are
        // matched to parts by the index, not by their place in the list.
        std::vector<StoryTranscriptionTiming> transcription;
        std::int64_t duration;
        Spans spans;  // after normalizing
    };
    // With two entries for three parts the given times are ignored: 10,000 is split at 3333 and
    // 6666, and the last part takes the rest. In the third row there are enough entries, but none
    // for index 1, so that part gets an empty span at 0; the entry for index 5 belongs to no part
    // and is dropped.
    const std::vector<Case> cases{
        {"fewer segments than parts: split evenly", 3, {{0, 0, 4000}, {1, 4000, 9000}}, 10'000,
         {{0, 3333}, {3333, 6666}, {6666, 10'000}}},
        {"by index; the last runs to the end", 3, {{2, 6000, 9000}, {0, 0, 2500}, {1, 2500, 6000}}, 9500,
         {{0, 2500}, {2500, 6000}, {6000, 9500}}},
        {"no segment of index 1, a missing start and a missing end", 3,
         {{0, std::nullopt, 2000}, {2, 3000, std::nullopt}, {5, 1, 2}}, 4000, {{0, 2000}, {0, 0}, {3000, 4000}}},
        {"a last start past the end is brought back", 2, {{0, 0, 1000}, {1, 5000, 6000}}, 3000, {{0, 1000}, {3000, 3000}}},
        {"a middle end past the end stays", 3, {{0, 0, 1000}, {1, 1000, 9000}, {2, 9000, 9500}}, 5000,
         {{0, 1000}, {1000, 9000}, {5000, 5000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = storyParts(c.parts);
        // Normalizing touches only the last segment. Its end becomes the duration, and a start
        // beyond that is pulled back, so 5000 to 6000 in a story of 3000 becomes 3000 to 3000. An
        // earlier segment keeps an end of 9000 even when the story lasts 5000.
        const auto segments = AudioRendererService::normalizeStorySegments(
            AudioRendererService::storySegments(parts, c.transcription, c.duration, "/f/combined.mp3"), c.duration);
        ASSERT_EQ(segments.size(), c.spans.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].startMs, c.spans[i].first) << i;
            EXPECT_EQ(segments[i].endMs, c.spans[i].second) << i;
            EXPECT_EQ(segments[i].durationMs, c.spans[i].second - c.spans[i].first) << i;
            // The name joins the part's id and its position, so the first part gives
            // "10_paragraph_0".
            EXPECT_EQ(segments[i].segmentId, QStringLiteral("%1_paragraph_%2").arg(parts[i].id).arg(i));
            EXPECT_EQ(segments[i].recordingItemId, parts[i].id);
            EXPECT_EQ(segments[i].contentIndex, std::int64_t(i));
            // All paragraphs share the one combined file, so their times are offsets into it.
            EXPECT_EQ(segments[i].audioPath, "/f/combined.mp3");
            EXPECT_EQ(segments[i].text, parts[i].storyText);
        }
    }
    // An empty list has no last segment to adjust, so it must come back empty and not be indexed.
    EXPECT_TRUE(AudioRendererService::normalizeStorySegments({}, 100).empty());
}

TEST(AudioRendererStoryTimingTest, OnlyStableHashTextsNameArtifactFolders) {
    // The usual form is sixteen lower-case hex digits. A minus may stand before all sixteen, or
    // after a leading zero with fourteen digits behind it.
    for (const char* good : {"18e05de6fabea8b5", "-18e05de6fabea8b5", "0-8e05de6fabea8b", "00000000000000a1"})
        EXPECT_TRUE(AudioRendererService::isSpecHashName(QString::fromLatin1(good))) << good;
    // Length alone does not decide: "../../../../etc1" also has sixteen characters. Fifteen or
    // eighteen digits, capitals, a trailing slash, a doubled minus and a minus in the middle are
    // refused as well.
    for (const char* bad : {"", "..", "18e05de6fabea8b", "18E05DE6FABEA8B5", "../../../../etc1", "18e05de6fabea8b5/",
                            "--18e05de6fabea8b", "18e05de6fabea8b5a1", "18e05de6-abea8b5"})
        EXPECT_FALSE(AudioRendererService::isSpecHashName(QString::fromLatin1(bad))) << bad;
}

// Older meta files list clips, not settings, so the settings are inferred from what was rendered:
// a switch is on when a clip of its type is listed.
TEST(AudioRendererLegacyTest, AnOlderMetaFileGivesItsSettingsAndItsTimeline) {
    struct Case {
        const char* name;
        Json meta;
        bool term, translation, example;
        std::int64_t repetitions;
    };
    // Indexes count from 0, so clips with indexes 0 and 1 mean two repetitions. A missing index
    // counts as 0 and gives one, as does a meta without clips. The bare 7 among the clips is no
    // object and is passed over.
    const std::vector<Case> cases{
        {"no clips listed", Json::object(), false, false, false, 1},
        {"terms and translations, two repetitions",
         {{"audioFiles", Json::array({{{"type", "originalAudio"}, {"repetitionIndex", 0}}, 7,
                                      {{"type", "translationAudio"}, {"repetitionIndex", 1}}, {{"type", "originalAudio"}}})}},
         true, true, false, 2},
        {"examples only, repetition missing", {{"audioFiles", Json::array({{{"type", "exampleOfUseAudio"}}})}}, false, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LegacyListSettings s = AudioRendererService::inferLegacyListPlaybackSettings(c.meta);
        EXPECT_EQ(s.playTerm, c.term);
        EXPECT_EQ(s.playTranslation, c.translation);
        EXPECT_EQ(s.playExample, c.example);
        EXPECT_EQ(s.repetitionCount, c.repetitions);
        // None of these metas holds a pause, and it comes out as 0.0, not as the 0.5 a new user
        // starts with.
        EXPECT_EQ(s.pauseDuration, 0.0);
    }

    RecordingWithParts story;
    story.recording.id = 40;
    story.recording.recordingType = RecordingType::story;
    story.audioStoryParts = storyParts(2);
    // Without its own text this part has to take the text of the transcription, while the first
    // part keeps "Paragraph 0." over the transcribed "a".
    story.audioStoryParts[1].storyText.reset();
    AudioRenderSpec renderSpec;
    renderSpec.specHash = "00000000000000f1";
    // The first clip has four entries for only two parts, and the last entry has nothing but an
    // end. The second clip has a transcription of its own.
    const Json meta{{"totalDuration", 3000},
                    {"audioFiles", Json::array({{{"transcription", Json::array({{{"index", 0}, {"start", 0}, {"end", 1000}, {"text", "a"}},
                                                                                {{"index", 1}, {"start", 1000}, {"end", 2000}, {"text", "b"}},
                                                                                {{"index", 2}, {"start", 2000}, {"end", 3000}, {"text", "c"}},
                                                                                {{"end", 5}}})}},
                                                {{"transcription", Json::array({{{"index", 0}}})}}})}};
    const auto m = AudioRendererService::legacyStoryManifest("/f/40_audio_story_combined.mp3", meta, story, renderSpec);
    EXPECT_EQ(m.recordingType, "story");
    EXPECT_EQ(m.totalDurationMs, 3000);
    EXPECT_EQ(m.specHash, "00000000000000f1");
    // Five entries are listed in all but four segments come out: the transcription of the second
    // clip adds none.
    ASSERT_EQ(m.segments.size(), 4u);
    EXPECT_EQ(m.segments[0].recordingItemId, 10);
    EXPECT_EQ(m.segments[0].text, "Paragraph 0.");
    // These names start with the recording's id and put the index before the word, unlike the
    // "10_paragraph_0" form of a new story.
    EXPECT_EQ(m.segments[0].segmentId, "40_0_paragraph");
    EXPECT_EQ(m.segments[1].text, "b");  // the part has no text
    // With no part to point to, the segment falls back to the id of the recording itself.
    EXPECT_EQ(m.segments[2].recordingItemId, 40);  // more entries than parts
    EXPECT_EQ(m.segments[2].text, "c");
    EXPECT_EQ(m.segments[2].contentIndex, 2);
    // A missing index is written as "null" in the name but counts as 0 for contentIndex. The
    // missing start is 0 too, so an end of 5 gives a duration of 5.
    EXPECT_EQ(m.segments[3].segmentId, "40_null_paragraph");
    EXPECT_EQ(m.segments[3].contentIndex, 0);
    EXPECT_EQ(m.segments[3].durationMs, 5);
    EXPECT_EQ(m.segments[3].audioPath, "/f/40_audio_story_combined.mp3");
    EXPECT_TRUE(m.isConsistent());  // the total is the latest end, whatever the order
}

}  // namespace
}  // namespace tavirol::test
