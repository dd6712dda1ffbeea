// Rendering recordings into artifacts and playback sessions, against a loopback fake
// backend that answers LAME-made clips.
#include "listening_test_base.h"
#include "api/user_data/user_data_api.h"
#include "services/file_system/file_system_service.h"
#include "services/learning_audio/learning_audio_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/audio_renderer_service.h"
#include "shared/services/recordings_service.h"
#include "shared/utils/audio_duration_probe.h"
#include "shared/utils/compact_json.h"
#include "support/mp3_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavirol::test {
namespace {

// About 26.1 ms. This slack is for the decoded length of whole combined files; the segment lengths
// in a manifest are compared exactly with what the duration probe measures.
constexpr double kOneFrameMs = 576.0 * 1000.0 / 22050.0;
const std::string kAudioList = kListeningCourses + "/r1/audio-list-pronunciations";

std::string base64Of(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// in the test that wanted its content.
QByteArray readFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The settings stored here decide the arithmetic of the tests: two repetitions of term and
// translation make four segments per item, so the two items of storedList give eight.
class AudioRendererServiceRenderingTest : public ListeningTest {
protected:
    void SetUp() override {
        ListeningTest::SetUp();
        AudioListSettings s;
        s.userId = "u1";
        s.playTerm = true;
        s.playTranslation = true;
        s.playExample = false;
        s.repetitionCount = 2;
        s.pauseDuration = 1.0;
        db().writeTxn([&] { db().collection<AudioListSettings>().put(s); });
    }
    void TearDown() override {
        // The speech clients go before the backend, so that no open connection holds its stop.
        audioRendererServiceProvider.overrideWith(nullptr);
        // An override of null drops the instance a test has used; the next access makes a new one
        // for the next backend.
        learningAudioServicePod.overrideWith(nullptr);
        userDataApiPod.overrideWith(nullptr);
        ListeningTest::TearDown();
    }

    RecordingWithParts storedList(const QString& name = "Pets") {
        Recording r;
        r.name = name;
        r.languagePairString = "en-US_es-ES";
        r.recordingType = RecordingType::list;
        std::vector<WordIsar> picked{storeTerm(course, "cat", "gato"), storeTerm(course, "dog", "perro")};
        const auto id = run(recordingsServicePod().createAudioList(r, "en", picked));
        return *run(recordingsServicePod().getRecordingById(id));
    }

    // Every item of the list gets the term clip and the translation clip.
    void answerClips(const RecordingWithParts& list) {
        // The answer is matched to the list by client_item_id, the part's id as text, so the list
        // has to be stored before its answer can be scripted.
        Json items = Json::array();
        for (const auto& part : list.audioListParts)
            items.push_back({{"client_item_id", std::to_string(part.id)},
                             {"original_audio_base64", base64Of(termClip)},
                             {"translation_audio_base64", base64Of(translationClip)}});
        // A scripted answer stays in force after its first use: a test that renders twice scripts
        // it once, and one that wants another outcome scripts the route again.
        backend.script("POST", kAudioList, ScriptedAnswer::json({{"items", items}}));
    }

    // Counts by the exact path over all requests so far, so tests compare either with a total or
    // with a count taken beforehand.
    std::size_t requestsTo(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.path == route ? 1 : 0;
        return n;
    }

    // Expected lengths are measured with the probe and not taken from the nominal length, because
    // an MP3 consists of whole frames and comes out longer than what was asked for. The counter
    // gives each call its own file. A clip that cannot be measured gives -1, which the checks on
    // the length then reject.
    std::int64_t probed(const QByteArray& clip) {
        const QString file = path(QStringLiteral("probe-%1.mp3").arg(probes_++));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(clip);
        f.close();
        return AudioDurationProbe::durationMs(file).value_or(-1);
    }

    // One folder per recording, named by its id; inside it each rendering has a folder named by
    // the fingerprint of its spec.
    QString recordingFolder(std::int64_t id) const {
        return fileSystemServicePod().audioRecordingsDirectory() + "/" + QString::number(id);
    }
    std::vector<AudioRenderArtifact> artifactsOf(std::int64_t id) {
        return db().collection<AudioRenderArtifact>().filter(AudioRenderArtifactQuery::recordingIdEqualTo(id)).findAll();
    }
    AudioRendererService& renderer() { return audioRendererServiceProvider(); }

public:
    // Public because storedStory is a free function and cannot reach the fixture's protected
    // course.
    WordIsar storeTermFor(const QString& text) { return storeTerm(course, text); }

protected:

    // The two clips differ in length, so a term and a translation put in the wrong order would
    // shift the offsets and be noticed.
    const QByteArray termClip = encodeMp3(1000, {.toneHz = 440});
    const QByteArray translationClip = encodeMp3(700, {.toneHz = 660});

private:
    int probes_ = 0;
};

// Follows one list from the request to the stored rows: what is asked of the backend, the manifest
// and its files, what a decoder hears, what the database keeps, and that a second play needs no
// request.
TEST_F(AudioRendererServiceRenderingTest, AListPlaysEveryClipInOrderFromOneStreamThatDecodesToItsTotal) {
    const auto list = storedList();
    answerClips(list);
    const std::int64_t term = probed(termClip);
    const std::int64_t translation = probed(translationClip);
    ASSERT_GT(term, 1000);
    ASSERT_GT(translation, 700);

    const auto session = run(renderer().loadPlaybackSession(list.recording.id));
    ASSERT_TRUE(session);
    EXPECT_EQ(requestsTo(kAudioList), 1u);
    const Json body = Json::parse(backend.requests().back().body);
    // The pauses are asked of the backend, which returns them as part of the clips. That is why
    // the totals further down are plain sums of clip lengths with no pause added.
    EXPECT_EQ(body["between_clip_pause_seconds"], 1.0);
    EXPECT_EQ(body["item_end_pause_seconds"], 1.5);
    // Comparing the whole item shows that the example text is not sent when the spec does not play
    // it.
    EXPECT_EQ(body["items"][0].dump(),
              Json({{"client_item_id", std::to_string(list.audioListParts[0].id)},
                    {"original_text", list.audioListParts[0].originalText->toStdString()},
                    {"translation_text", list.audioListParts[0].translationText->toStdString()}})
                  .dump());

    const auto& m = session->playbackManifest;
    const QString final = recordingFolder(list.recording.id) + "/" + session->renderSpec.specHash;
    ASSERT_EQ(m.segments.size(), 8u);
    // Carries the end of one segment over as the expected start of the next, so a gap or an
    // overlap anywhere in the list fails at the segment where it begins.
    std::int64_t offset = 0;
    std::size_t at = 0;
    for (const auto& part : list.audioListParts) {
        const QString stem = final + "/" + QString::number(part.id) + "_" + StringExt::slugify(part.wordKey.value_or("unknown"));
        // The repetition is the outer loop: an item plays term, translation, term, translation,
        // and only then comes the next item.
        for (int j = 0; j < 2; ++j) {
            for (const auto& [type, length, text] : {std::tuple{"originalAudio", term, part.originalText},
                                                     std::tuple{"translationAudio", translation, part.translationText}}) {
                const auto& s = m.segments[at++];
                SCOPED_TRACE(s.segmentId.toStdString());
                EXPECT_EQ(s.segmentId, QStringLiteral("%1_%2_%3").arg(part.id).arg(type).arg(j));
                EXPECT_EQ(s.recordingItemId, part.id);
                EXPECT_EQ(s.text, text);
                EXPECT_EQ(s.startMs, offset);
                EXPECT_EQ(s.durationMs, length);
                EXPECT_EQ(s.repetitionIndex, j);
                // The file name has no repetition in it: both repetitions of a clip play the same
                // file, so eight segments need four files.
                EXPECT_EQ(s.audioPath, stem + "_" + type + ".mp3");
                EXPECT_TRUE(QFileInfo::exists(*s.audioPath));
                offset = s.endMs;
            }
        }
    }
    // Both clip lengths occur for 2 items x 2 repetitions, hence the factor 4.
    EXPECT_EQ(m.totalDurationMs, 4 * (term + translation));
    EXPECT_EQ(m.specHash, session->renderSpec.specHash);

    // What a player hears: every frame to the end, as long as the manifest says.
    ASSERT_EQ(session->combinedAudioFile, final + "/" + QString::number(list.recording.id) + "_audio_list_combined.mp3");
    const DecodedMp3 played = decodeMp3File(*session->combinedAudioFile);
    ASSERT_TRUE(played.ok) << played.error.toStdString();
    EXPECT_NEAR(played.durationMs(), double(m.totalDurationMs), kOneFrameMs);

    // Stored: the artifact ready and active in its final folder, the render spec current, the places.
    const auto& artifact = session->renderArtifact;
    EXPECT_EQ(artifact.status, AudioRenderArtifactStatus::ready);
    EXPECT_TRUE(artifact.isActive);
    EXPECT_EQ(artifact.storageRoot, final);
    EXPECT_EQ(artifact.totalDurationMs, m.totalDurationMs);
    // No working folder may be left beside the final one, and the manifest on disk has to decode
    // to the one in the session, as later plays read it from there.
    EXPECT_FALSE(QFileInfo::exists(final + ".tmp"));
    EXPECT_EQ(AudioPlaybackManifest::decode(QString::fromUtf8(readFile(final + "/manifest.json"))), m);
    const auto current = run(AudioRenderSpecsRepository().getCurrentByRecordingId(list.recording.id));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->specHash, session->renderSpec.specHash);
    const auto first = *db().collection<AudioListPart>().get(list.audioListParts[0].id);
    EXPECT_EQ(first.start, 0);
    // Both repetitions of an item lie together, so a part spans 2 x (term + translation). With
    // clips of 1050 and 750 ms the first part would run from 0 to 3600 and the second would start
    // at 3600.
    EXPECT_EQ(first.end, 2 * (term + translation));
    EXPECT_EQ(first.duration, 2 * (term + translation));
    const auto second = *db().collection<AudioListPart>().get(list.audioListParts[1].id);
    EXPECT_EQ(second.start, 2 * (term + translation));
    EXPECT_EQ(db().collection<Recording>().get(list.recording.id)->duration, m.totalDurationMs);

    // Played again: from disk, without the backend.
    const auto cached = run(renderer().loadCachedPlaybackSession(list.recording.id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->renderArtifact.id, artifact.id);
    EXPECT_EQ(cached->playbackManifest, m);
    ASSERT_TRUE(run(renderer().loadPlaybackSession(list.recording.id)));
    // Still the one request from the first load: neither the cached load nor the full one asked
    // again.
    EXPECT_EQ(requestsTo(kAudioList), 1u);
}

TEST_F(AudioRendererServiceRenderingTest, ADeletedClipIsRenderedAgainIntoTheSameFolderAndRecord) {
    const auto list = storedList();
    answerClips(list);
    const auto session = run(renderer().loadPlaybackSession(list.recording.id));
    ASSERT_TRUE(session);
    // Segment 1 is the translation of the first item. Its second repetition uses the same file, so
    // removing one file takes two segments away.
    ASSERT_TRUE(QFile::remove(*session->playbackManifest.segments[1].audioPath));

    // The cached load notices the missing clip and returns nothing, although the record still says
    // ready. It renders nothing itself; that is left to loadPlaybackSession.
    EXPECT_FALSE(run(renderer().loadCachedPlaybackSession(list.recording.id)));
    const auto again = run(renderer().loadPlaybackSession(list.recording.id));
    ASSERT_TRUE(again);
    EXPECT_EQ(requestsTo(kAudioList), 2u);
    EXPECT_EQ(again->renderArtifact.storageRoot, session->renderArtifact.storageRoot);
    EXPECT_TRUE(QFileInfo::exists(*again->playbackManifest.segments[1].audioPath));
    // One fingerprint is one record: the old one is taken over, ready and active again.
    const auto artifacts = artifactsOf(list.recording.id);
    // A second record with the same fingerprint would make the lookup by fingerprint ambiguous, so
    // the rendering reuses the row with its id and leaves no error message in it.
    ASSERT_EQ(artifacts.size(), 1u);
    EXPECT_EQ(artifacts[0].id, session->renderArtifact.id);
    EXPECT_EQ(artifacts[0].status, AudioRenderArtifactStatus::ready);
    EXPECT_TRUE(artifacts[0].isActive);
    EXPECT_FALSE(artifacts[0].errorMessage);
    EXPECT_TRUE(run(renderer().loadCachedPlaybackSession(list.recording.id)));
}

TEST_F(AudioRendererServiceRenderingTest, AFailedRebuildKeepsThePreviousSessionAndAGoodOneRetiresIt) {
    const auto list = storedList();
    answerClips(list);
    const auto before = run(renderer().loadPlaybackSession(list.recording.id));
    ASSERT_TRUE(before);

    // A new pause gives a new fingerprint, so the rebuild cannot reuse the files on disk and has
    // to ask the backend, which is about to answer with an error.
    run(audioListStateProvider().updateSettings({.pauseDuration = 2.0}));
    backend.script("POST", kAudioList, ScriptedAnswer::errorBody(500, "internal", "Speech failed"));
    const auto kept = run(renderer().rebuildPlaybackSession(list.recording.id));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->renderArtifact.id, before->renderArtifact.id);
    EXPECT_EQ(kept->renderSpec.specHash, before->renderSpec.specHash);
    EXPECT_EQ(kept->playbackManifest, before->playbackManifest);
    // The failed attempt has a record of its own, found as the one that is not the earlier
    // artifact. It keeps the reason for the failure but must never be active.
    std::optional<AudioRenderArtifact> failed;
    for (const auto& a : artifactsOf(list.recording.id))
        if (a.id != before->renderArtifact.id) failed = a;
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, AudioRenderArtifactStatus::failed);
    EXPECT_FALSE(failed->isActive);
    EXPECT_FALSE(failed->errorMessage.value_or("").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(recordingFolder(list.recording.id) + "/" + failed->specHash + ".tmp"));
    // The current spec has to stay the one of the playing artifact. Switching it before the
    // rendering had succeeded would leave the recording pointing at a spec without files.
    EXPECT_EQ(run(AudioRenderSpecsRepository().getCurrentByRecordingId(list.recording.id))->specHash,
              before->renderSpec.specHash);
    EXPECT_TRUE(run(renderer().loadCachedPlaybackSession(list.recording.id)));

    // The backend speaks again: the new rendering becomes the active one; the old folder stays.
    answerClips(list);
    const auto rebuilt = run(renderer().rebuildPlaybackSession(list.recording.id));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->renderSpec.pauseDuration, 2.0);
    EXPECT_NE(rebuilt->renderSpec.specHash, before->renderSpec.specHash);
    // Retiring an artifact changes only its record. Its files stay, which is what lets the earlier
    // pause play again below without a request.
    EXPECT_TRUE(QFileInfo::exists(before->renderArtifact.manifestPath));
    const auto old = *db().collection<AudioRenderArtifact>().get(before->renderArtifact.id);
    EXPECT_EQ(old.status, AudioRenderArtifactStatus::stale);
    EXPECT_FALSE(old.isActive);
    // The order of two fingerprints is not known beforehand, so the expected names are sorted like
    // the directory listing. The failed attempt adds no third folder, as the rebuild has the same
    // spec and so the same fingerprint.
    QStringList folders{before->renderSpec.specHash, rebuilt->renderSpec.specHash};
    folders.sort();
    EXPECT_EQ(QDir(recordingFolder(list.recording.id)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), folders);

    // Back to the earlier pause: the earlier rendering plays again, without the backend.
    const std::size_t asked = requestsTo(kAudioList);
    run(audioListStateProvider().updateSettings({.pauseDuration = before->renderSpec.pauseDuration}));
    const auto back = run(renderer().rebuildPlaybackSession(list.recording.id));
    ASSERT_TRUE(back);
    EXPECT_EQ(requestsTo(kAudioList), asked);
    EXPECT_EQ(back->renderArtifact.id, before->renderArtifact.id);
    EXPECT_EQ(back->renderSpec.specHash, before->renderSpec.specHash);
    EXPECT_EQ(back->playbackManifest, before->playbackManifest);
    // After the switch back exactly one artifact is active and ready, and any other must be stale.
    // A record left as failed would break this too: the successful rebuild has to have taken over
    // the row of the failed attempt.
    for (const auto& a : artifactsOf(list.recording.id)) {
        const bool earlier = a.id == before->renderArtifact.id;
        EXPECT_EQ(a.isActive, earlier) << a.specHash.toStdString();
        EXPECT_EQ(a.status, earlier ? AudioRenderArtifactStatus::ready : AudioRenderArtifactStatus::stale)
            << a.specHash.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(rebuilt->renderArtifact.manifestPath));
    EXPECT_TRUE(run(renderer().loadCachedPlaybackSession(list.recording.id)));
}

// Both tasks are created before either is waited for. The second load has to join the rendering
// already under way; otherwise there would be two requests and two writers in the same folder.
TEST_F(AudioRendererServiceRenderingTest, TwoLoadsAtOnceRenderOnce) {
    const auto list = storedList();
    answerClips(list);
    auto first = renderer().loadPlaybackSession(list.recording.id);
    auto second = renderer().loadPlaybackSession(list.recording.id);
    const auto a = run(std::move(first));
    const auto b = run(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(requestsTo(kAudioList), 1u);
    EXPECT_EQ(a->renderArtifact.id, b->renderArtifact.id);
    EXPECT_EQ(a->playbackManifest, b->playbackManifest);
}

TEST_F(AudioRendererServiceRenderingTest, ListLimitsFailBeforeAnyRequestOrFolder) {
    const auto list = storedList();
    answerClips(list);
    // The made-up items all carry the id of the first part, because the scripted answer knows only
    // the ids of the stored parts.
    const std::int64_t id = list.audioListParts[0].id;
    // Writes one snapshot entry by hand with the keys the renderer reads. The translation and the
    // example are null, so the original text is the only one under test.
    const auto item = [&](std::int64_t partId, const QString& text) {
        compact_json::Object o;
        o.add("id", partId).add("wordKey", "w").add("originalText", text).add("translationText", std::optional<QString>())
            .add("exampleOfUseText", std::optional<QString>());
        return o.text();
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
    struct Case {
        const char* name;
        int items;
        QString text;
        QString failure;  // empty: the request goes out
    };
    // The limit counts code points of the trimmed text. 239 letters and the emoji are 240 code
    // points but 241 UTF-16 units, so counting by QString length would turn them down. With three
    // spaces around them they are 243 code points as stored and still pass. One more letter makes
    // 241 and fails.
    const std::vector<Case> cases{
        {"51 items", 51, "cat", "Audio lists can contain at most 50 items"},
        {"240 code points", 1, QString(239, 'a') + emoji, {}},
        {"240 after trimming", 1, "  " + QString(239, 'a') + emoji + " ", {}},
        {"241 code points", 1, QString(240, 'a') + emoji,
         QStringLiteral("Audio list item %1 original text must be at most 240 characters").arg(id)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        compact_json::Array items;
        for (int i = 0; i < c.items; ++i) items.addRaw(item(id, c.text));
        AudioRenderSpec renderSpec = run(renderer().resolveCurrentSpec(list));
        renderSpec.contentSnapshotJson = items.text();
        // The items have no translation text, so the spec must not ask for one.
        renderSpec.playTranslation = false;
        // The snapshot was replaced, so the fingerprint has to be worked out again. It keeps the
        // cases apart: each is stored and looked up under its own fingerprint.
        renderSpec.refreshSpecHash();
        const std::size_t requests = requestsTo(kAudioList);
        // Called directly with the altered spec, since loading a session would resolve a spec from
        // the list itself and the made-up snapshot would be lost.
        const auto artifact = run(renderer().renderArtifact(list, renderSpec));
        const auto stored = *run(AudioRenderArtifactsRepository().getBySpecHash(renderSpec.specHash));
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(artifact);
            EXPECT_EQ(requestsTo(kAudioList), requests + 1);
            const Json body = Json::parse(backend.requests().back().body);
            EXPECT_EQ(QString::fromStdString(body["items"][0]["original_text"].get<std::string>()), c.text.trimmed());
        } else {
            EXPECT_FALSE(artifact);
            // The limits are checked before anything is sent. The failure is still stored with its
            // message, so the recording shows why there is no audio, but neither the working
            // folder nor the final one exists.
            EXPECT_EQ(requestsTo(kAudioList), requests);
            EXPECT_EQ(stored.status, AudioRenderArtifactStatus::failed);
            EXPECT_EQ(stored.errorMessage, c.failure);
            EXPECT_FALSE(QFileInfo::exists(recordingFolder(list.recording.id) + "/" + renderSpec.specHash + ".tmp"));
            EXPECT_FALSE(QFileInfo::exists(recordingFolder(list.recording.id) + "/" + renderSpec.specHash));
        }
    }
}

TEST_F(AudioRendererServiceRenderingTest, MissingAnswersAndClipsOfAnotherFormatFailTheRendering) {
    const auto list = storedList();
    // The term clip is always good; a case varies only the translation, so the message can be
    // traced to one clip.
    const auto itemOf = [&](const AudioListPart& part, const QByteArray& translation) {
        return Json{{"client_item_id", std::to_string(part.id)},
                    {"original_audio_base64", base64Of(termClip)},
                    {"translation_audio_base64", base64Of(translation)}};
    };
    // The first item is answered properly in each case and the second is the one at fault. The
    // failure thus comes after some clips were already accepted, and the message has to name the
    // second item.
    const auto first = list.audioListParts[0];
    const auto second = list.audioListParts[1];
    struct Case {
        const char* name;
        Json items;
        QString failure;
    };
    // The four cases fail at different points: the answer lacks an item, a clip is empty, a clip
    // differs in sample rate from those before it, and the bytes decode from base64 but hold no
    // audio. Clips of differing formats cannot be joined into one stream, so they are refused and
    // not converted.
    const std::vector<Case> cases{
        {"an item missing", Json::array({itemOf(first, translationClip)}),
         QStringLiteral("Missing pronunciation response for audio list item %1").arg(second.id)},
        {"an empty clip", Json::array({itemOf(first, translationClip), itemOf(second, {})}),
         QStringLiteral("Missing translation pronunciation audio for audio list item %1").arg(second.id)},
        {"a clip at 44.1 kHz",
         Json::array({itemOf(first, translationClip), itemOf(second, encodeMp3(700, {.sampleRate = 44100, .bitrateKbps = 128}))}),
         QStringLiteral("Audio clips differ in format: the audio clip %1_%2_translationAudio.mp3 is 44100 Hz mono, "
                        "the clips before it are 22050 Hz mono")
             .arg(second.id)
             .arg(StringExt::slugify(second.wordKey.value_or("unknown")))},
        {"no audio", Json::array({itemOf(first, translationClip), itemOf(second, QByteArray("plain words"))}),
         QStringLiteral("Cannot measure the length of audio clip %1_%2_translationAudio.mp3")
             .arg(second.id)
             .arg(StringExt::slugify(second.wordKey.value_or("unknown")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", kAudioList, ScriptedAnswer::json({{"items", c.items}}));
        EXPECT_FALSE(run(renderer().loadPlaybackSession(list.recording.id)));
        const auto artifacts = artifactsOf(list.recording.id);
        // The list and the settings stay the same, so the attempts share one fingerprint and one
        // record. Its message has to be replaced by that of the latest failure.
        ASSERT_EQ(artifacts.size(), 1u);
        EXPECT_EQ(artifacts[0].status, AudioRenderArtifactStatus::failed);
        EXPECT_EQ(artifacts[0].errorMessage, c.failure);
        // A spec becomes current only through a successful rendering, and none has succeeded here.
        EXPECT_FALSE(run(AudioRenderSpecsRepository().getCurrentByRecordingId(list.recording.id)));
    }
}

// A load deletes no folder of another artifact: not of the recording's older renderings, and
// never anything a stored path points at elsewhere.
TEST_F(AudioRendererServiceRenderingTest, ALoadLeavesTheFoldersOfOtherArtifactsOnDisk) {
    const auto list = storedList();
    answerClips(list);
    const QString own = recordingFolder(list.recording.id);
    const QString otherRecording = fileSystemServicePod().audioRecordingsDirectory() + "/999/0000000000000abc";
    struct Case {
        const char* name;
        QString storageRoot;  // as stored
        QString folder;       // where it really is
    };
    // The stored path and the real folder are kept apart because the third case reaches the folder
    // of another recording through "..": as text it begins with this recording's own folder, but
    // it resolves to the same place as the fourth case.
    const std::vector<Case> cases{
        {"an older artifact of the recording", own + "/0000000000000aaa", own + "/0000000000000aaa"},
        {"a folder outside the recordings", path("outside"), path("outside")},
        {"a way out through ..", own + "/../999/0000000000000abc", otherRecording},
        {"another recording's folder", otherRecording, otherRecording},
        {"the recordings folder itself", own, own},
    };
    int n = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(c.folder));
        QFile f(c.folder + "/kept.mp3");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        AudioRenderArtifact a;
        a.recordingId = list.recording.id;
        // Padding to two digits gives endings from 00 to 04, so the five records have different
        // fingerprints and none takes over another's row.
        a.specHash = QStringLiteral("00000000000001%1").arg(n++, 2, 10, QLatin1Char('0'));
        // Marked ready, these records look like finished renderings of this recording, the kind a
        // new rendering retires.
        a.status = AudioRenderArtifactStatus::ready;
        a.storageRoot = c.storageRoot;
        a.manifestPath = c.storageRoot + "/manifest.json";
        db().writeTxn([&] { db().collection<AudioRenderArtifact>().put(a); });
    }
    const auto session = run(renderer().loadPlaybackSession(list.recording.id));
    ASSERT_TRUE(session);
    // The file inside is the witness: an emptied folder would still exist, so checking the folder
    // alone would not be enough.
    for (const auto& c : cases) EXPECT_TRUE(QFileInfo::exists(c.folder + "/kept.mp3")) << c.name;
    EXPECT_TRUE(QFileInfo::exists(*session->combinedAudioFile));
    // Retiring the old records still takes place: of all the artifacts of the recording, only the
    // new one is active.
    for (const auto& a : artifactsOf(list.recording.id)) EXPECT_EQ(a.isActive, a.id == session->renderArtifact.id);
}

// Creates a story whose paragraphs the caller chooses. The scripted story_id matters later: it
// becomes part of the route the narration is fetched from. Being outside the fixture, the function
// is handed the backend and uses runTask.
RecordingWithParts storedStory(AudioRendererServiceRenderingTest& t, FakeBackend& backend, const Json& paragraphs,
                               const std::string& storyId = "s1") {
    backend.script("POST", kListeningCourses + "/r1/stories",
                   ScriptedAnswer::json({{"story_id", storyId}, {"title", "T"}, {"words", Json::array()}, {"paragraphs", paragraphs}}));
    Recording r;
    r.name = "typed";
    r.languagePairString = "en-US_es-ES";
    r.recordingType = RecordingType::story;
    const auto id = runTask(recordingsServicePod().createAudioStory(r, "en", {t.storeTermFor("cat")}));
    return *runTask(recordingsServicePod().getRecordingById(id));
}

TEST_F(AudioRendererServiceRenderingTest, AStoryIsTimedByItsTranscriptionAndTheLastParagraphEndsWithTheAudio) {
    const auto story = storedStory(*this, backend,
                                   {{{"index", 0}, {"text", "One."}}, {{"index", 1}, {"text", "Two."}}, {{"index", 2}, {"text", "Three."}}});
    ASSERT_EQ(story.audioStoryParts.size(), 3u);
    const QByteArray narration = encodeMp3(3000);
    // The measured length is the reference for the end of the story, not the nominal 3000 ms that
    // the answer reports as duration_ms.
    const std::int64_t d = probed(narration);
    const std::string route = kListeningCourses + "/r1/stories/s1/audio";
    struct Case {
        const char* name;
        Json segments;
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // empty: the rendering fails
    };
    // In the first case the last segment says 2900, but the paragraph is stretched to the end of
    // the audio. In the second the counts do not match, so the length is divided evenly: for 3004
    // ms the ends are 1001, 2002 and 3004, with the remainder in the last part. In the third the
    // last paragraph would start at d + 500 and end at d, which no manifest may contain.
    const std::vector<Case> cases{
        {"three timed segments", Json::array({{{"index", 0}, {"start", 0}, {"end", 900}},
                                              {{"index", 1}, {"start", 900}, {"end", 2000}},
                                              {{"index", 2}, {"start", 2000}, {"end", 2900}}}),
         {{0, 900}, {900, 2000}, {2000, d}}},
        {"two segments for three parts", Json::array({{{"index", 0}, {"start", 0}, {"end", 5}}, {{"index", 1}, {"start", 5}, {"end", 9}}}),
         {{0, d / 3}, {d / 3, 2 * d / 3}, {2 * d / 3, d}}},
        {"a middle segment past the audio", Json::array({{{"index", 0}, {"start", 0}, {"end", 900}},
                                                         {{"index", 1}, {"start", 900}, {"end", d + 500}},
                                                         {{"index", 2}, {"start", d + 500}, {"end", d + 900}}}),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", route, ScriptedAnswer::json({{"audio_base64", base64Of(narration)}, {"duration_ms", 3000},
                                                            {"segments", c.segments}}));
        // Each case renders anew: the previous case's files go.
        QDir(recordingFolder(story.recording.id)).removeRecursively();
        const auto session = run(renderer().loadPlaybackSession(story.recording.id));
        // The content and the settings are unchanged, so this returns the spec the load has used.
        // Its fingerprint leads to the artifact even when there is no session to read it from.
        const AudioRenderSpec renderSpec = run(renderer().createAndStoreCurrentSpec(story));
        const auto stored = *run(AudioRenderArtifactsRepository().getBySpecHash(renderSpec.specHash));
        if (c.spans.empty()) {
            EXPECT_FALSE(session);
            EXPECT_EQ(stored.status, AudioRenderArtifactStatus::failed);
            EXPECT_EQ(stored.errorMessage, QStringLiteral("Manifest is inconsistent for recording %1").arg(story.recording.id));
            continue;
        }
        ASSERT_TRUE(session);
        const auto& m = session->playbackManifest;
        EXPECT_EQ(m.recordingType, "story");
        EXPECT_EQ(m.totalDurationMs, d);
        ASSERT_EQ(m.segments.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(m.segments[i].startMs, c.spans[i].first) << i;
            EXPECT_EQ(m.segments[i].endMs, c.spans[i].second) << i;
            // A story is one narration: its segments are spans of the same file and not files of
            // their own.
            EXPECT_EQ(m.segments[i].audioPath, session->combinedAudioFile);
            const auto part = *db().collection<AudioStoryPart>().get(story.audioStoryParts[i].id);
            EXPECT_EQ(part.start, c.spans[i].first);
            EXPECT_EQ(part.end, c.spans[i].second);
        }
        // There is nothing to join, so the file holds the bytes exactly as the backend sent them.
        EXPECT_EQ(readFile(*session->combinedAudioFile), narration);
        EXPECT_EQ(db().collection<Recording>().get(story.recording.id)->duration, d);
    }
}

TEST_F(AudioRendererServiceRenderingTest, AStoryWithoutABackendIdIsSpokenParagraphByParagraph) {
    const auto story = storedStory(*this, backend,
                                   {{{"index", 0}, {"text", "The **cat** sat."}}, {{"index", 1}, {"text", " ** ** "}},
                                    {{"index", 2}, {"text", "It slept."}}});
    // Removing the backend id from the stored parts takes away the route to a whole narration,
    // which leaves speech paragraph by paragraph.
    for (auto part : story.audioStoryParts) {
        part.backendStoryId.reset();
        db().writeTxn([&] { db().collection<AudioStoryPart>().put(part); });
    }
    const auto reread = *run(recordingsServicePod().getRecordingById(story.recording.id));
    // Two answers for three paragraphs, used in order: the middle one consists of asterisks and
    // spaces, so nothing is left of it to speak and it must cause no request.
    backend.script("POST", kListeningCourses + "/r1/pronunciations",
                   {ScriptedAnswer::json({{"audio_base64", base64Of(termClip)}}),
                    ScriptedAnswer::json({{"audio_base64", base64Of(translationClip)}})});
    const std::int64_t first = probed(termClip);
    const std::int64_t last = probed(translationClip);

    const auto session = run(renderer().loadPlaybackSession(reread.recording.id));
    ASSERT_TRUE(session);
    std::vector<std::string> spoken;
    for (const auto& r : backend.requests())
        if (r.path == kListeningCourses + "/r1/pronunciations") spoken.push_back(Json::parse(r.body)["text"]);
    // The asterisks are taken out of what is spoken, while the manifest keeps the paragraph as it
    // was written, for display.
    EXPECT_EQ(spoken, (std::vector<std::string>{"The cat sat.", "It slept."}));
    const auto& m = session->playbackManifest;
    ASSERT_EQ(m.segments.size(), 2u);
    EXPECT_EQ(m.segments[0].text, "The **cat** sat.");
    EXPECT_EQ(m.segments[0].endMs, first);
    // The number in the id is the paragraph's place in the story, 2, and not its place among the
    // spoken ones, 1. The silent paragraph takes no time either: this segment starts where the
    // first one ends.
    EXPECT_EQ(m.segments[1].segmentId, QStringLiteral("%1_paragraph_2").arg(reread.audioStoryParts[2].id));
    EXPECT_EQ(m.segments[1].startMs, first);
    EXPECT_EQ(m.totalDurationMs, first + last);
    const DecodedMp3 played = decodeMp3File(*session->combinedAudioFile);
    ASSERT_TRUE(played.ok) << played.error.toStdString();
    EXPECT_NEAR(played.durationMs(), double(m.totalDurationMs), kOneFrameMs);
}

// Builds the folder of an older rendering by hand, with a combined file, a clip in a subfolder, a
// link and the metadata, and expects it to be taken over under a fingerprint like any other
// rendering. No answer is scripted for the clips, since none may be asked for.
TEST_F(AudioRendererServiceRenderingTest, AnOlderRecordingIsAdoptedAndPlaysWithoutTheBackend) {
    const auto list = storedList();
    const auto& part = list.audioListParts[0];
    const QString old = recordingsServicePod().getAudioListDirectory(list.recording.id, list.recording.name);
    ASSERT_TRUE(QDir().mkpath(old + "/clips"));
    const QString combined = old + "/" + QString::number(list.recording.id) + "_audio_list_combined.mp3";
    for (const QString& file : {combined, old + "/clips/a.mp3"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encodeMp3(2000));
    }
    // A link in the old folder must not be carried over into the new one, which is checked below.
    ASSERT_TRUE(QFile::link(combined, old + "/linked.mp3"));
    // The metadata holds two usable entries with a plain string between them. The string has to be
    // skipped without losing the entry after it, so two segments are expected.
    const Json meta{{"totalDuration", 2000},
                    {"audioFiles", Json::array({{{"id", part.id}, {"type", "originalAudio"}, {"start", 0}, {"end", 1000},
                                                 {"duration", 1000}, {"repetitionIndex", 0}},
                                                "junk",
                                                {{"id", part.id}, {"type", "translationAudio"}, {"start", 1000}, {"end", 2000},
                                                 {"duration", 1000}, {"repetitionIndex", 1}}})}};
    {
        QFile f(old + "/audio_list_" + QString::number(list.recording.id) + "_meta.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(meta.dump()));
    }

    const auto session = run(renderer().loadPlaybackSession(list.recording.id));
    ASSERT_TRUE(session);
    EXPECT_EQ(requestsTo(kAudioList), 0u);
    const auto& renderSpec = session->renderSpec;
    EXPECT_TRUE(renderSpec.legacyDerived);
    EXPECT_TRUE(renderSpec.playTerm && renderSpec.playTranslation);
    EXPECT_FALSE(renderSpec.playExample);
    EXPECT_EQ(renderSpec.repetitionCount, 2);
    // The pause does not come from the user's settings, which say 1.0 in this fixture.
    EXPECT_EQ(renderSpec.pauseDuration, 0.0);
    const auto& m = session->playbackManifest;
    ASSERT_EQ(m.segments.size(), 2u);
    // An adopted segment has the number before the type, the other way round than in the ids of a
    // fresh rendering.
    EXPECT_EQ(m.segments[0].segmentId, QStringLiteral("%1_0_originalAudio").arg(part.id));
    EXPECT_EQ(m.segments[0].text, part.originalText);
    EXPECT_EQ(m.segments[1].text, part.translationText);
    EXPECT_EQ(m.segments[1].repetitionIndex, 1);
    EXPECT_EQ(m.totalDurationMs, 2000);
    const QString final = recordingFolder(list.recording.id) + "/" + renderSpec.specHash;
    // The segments point at the copy in the new folder, so the session no longer depends on the
    // old one.
    EXPECT_EQ(m.segments[0].audioPath, final + "/" + QFileInfo(combined).fileName());
    EXPECT_TRUE(QFileInfo::exists(final + "/clips/a.mp3"));
    // Both questions are needed: exists follows a link and is false when its target is gone, so a
    // dangling link would be seen only by isSymLink.
    EXPECT_FALSE(QFileInfo(final + "/linked.mp3").exists() || QFileInfo(final + "/linked.mp3").isSymLink());
    EXPECT_EQ(session->renderArtifact.status, AudioRenderArtifactStatus::ready);
    EXPECT_TRUE(session->renderArtifact.isActive);
    EXPECT_TRUE(QFileInfo::exists(combined));  // the old folder stays
    EXPECT_EQ(run(AudioRenderSpecsRepository().getCurrentByRecordingId(list.recording.id))->specHash, renderSpec.specHash);

    // Once adopted, the recording loads like a rendered one: the cached load finds the same
    // artifact and does not adopt the old folder a second time.
    const auto cached = run(renderer().loadCachedPlaybackSession(list.recording.id));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->renderArtifact.id, session->renderArtifact.id);
    EXPECT_EQ(requestsTo(kAudioList), 0u);
}

}  // namespace
}  // namespace tavirol::test
