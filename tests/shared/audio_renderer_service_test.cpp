/*
 * Checks how the renderer turns a recording into a render spec: the content snapshot, the settings
 * and voices it takes in, and the fingerprint that identifies the result. The fixture stores
 * recordings through the recordings service and settings straight in the database, then compares
 * the specs the renderer returns with their inputs and with the stored rows. Resolving and
 * rebuilding may store a spec, but making it current is left to the rendering, so the tests call
 * saveAsCurrent themselves at the points where a rendering would have succeeded. The remaining
 * tests cover the hook for older renderings and the choice of a course.
 */
#include "listening_test_base.h"
#include "shared/services/audio_list_settings_service.h"
#include "shared/services/audio_renderer_service.h"
#include "shared/services/recordings_service.h"

namespace tavirol::test {
namespace {

class AudioRendererServiceTest : public ListeningTest {
protected:
    // The recording is read back after its creation, so the parts carry their database ids and the
    // texts of the two words, which the content snapshot is built from.
    RecordingWithParts storedList(const QString& name = "Pets") {
        Recording r;
        r.name = name;
        r.languagePairString = "en-US_es-ES";
        r.recordingType = RecordingType::list;
        std::vector<WordIsar> picked{storeTerm(course, "cat", "gato"), storeTerm(course, "dog", "perro")};
        const auto id = run(recordingsServicePod().createAudioList(r, "en", picked));
        return *run(recordingsServicePod().getRecordingById(id));
    }
    AudioRendererService& renderer() { return audioRendererServiceProvider(); }
    std::int64_t specCount() { return db().collection<AudioRenderSpec>().count(); }
    // Writing the row directly lets a test store values outside the renderer's bounds, as synced
    // settings may hold them. The user id has to be that of the signed-in user, or the renderer
    // would not find the row.
    void storeSettings(AudioListSettings s) {
        s.userId = "u1";
        db().writeTxn([&] { db().collection<AudioListSettings>().put(s); });
    }
};

// The ids run 3, then 1, so a snapshot sorted by id would fail: the order of the parts in the
// recording counts.
TEST(AudioRendererSnapshotTest, PartsInLinkOrderWithNullForMissingValues) {
    RecordingWithParts list;
    AudioListPart first;
    first.id = 3;
    first.wordKey = "word_7";
    first.originalText = "Say \"hi\"";
    first.translationText = "Di \"hola\"";
    AudioListPart second;
    second.id = 1;
    second.originalText = "caf\u00e9";
    list.audioListParts = {first, second};
    list.audioStoryParts = {AudioStoryPart{}};  // not of a list
    // Comparing text and not parsed JSON fixes the key order, the missing spaces, the explicit
    // nulls and the é written as itself instead of as an escape.
    EXPECT_EQ(AudioRendererService::buildContentSnapshotJson(list),
              QString::fromUtf8(R"([{"id":3,"wordKey":"word_7","originalText":"Say \"hi\"","translationText":"Di \"hola\"",)"
                                R"("exampleOfUseText":null},{"id":1,"wordKey":null,"originalText":"café","translationText":null,)"
                                R"("exampleOfUseText":null}])"));

    RecordingWithParts story;
    story.recording.recordingType = RecordingType::story;
    AudioStoryPart paragraph;
    paragraph.id = 5;
    paragraph.storyText = "One.\nTwo.";
    paragraph.backendStoryId = "s1";
    story.audioStoryParts = {paragraph};
    // In the raw string \n is a backslash and an n, so the line break of the paragraph is expected
    // in its escaped JSON form.
    EXPECT_EQ(AudioRendererService::buildContentSnapshotJson(story),
              R"([{"id":5,"storyText":"One.\nTwo.","backendStoryId":"s1"}])");
    EXPECT_EQ(AudioRendererService::buildContentSnapshotJson(RecordingWithParts{}), "[]");
}

TEST_F(AudioRendererServiceTest, AListRenderSpecTakesTheSettingsWithinBoundsAndTheCourseVoices) {
    AudioListSettings synced;
    synced.playExample = false;
    synced.repetitionCount = 10'000;
    synced.pauseDuration = 7.5;
    storeSettings(synced);
    const auto list = storedList();

    const AudioRenderSpec renderSpec = run(renderer().buildListSpec(list));
    EXPECT_EQ(renderSpec.recordingId, list.recording.id);
    EXPECT_EQ(renderSpec.recordingType, AudioRenderSpecRecordingType::list);
    // The bounds apply on the way into the spec: 10'000 repetitions come out as 10 and a pause of
    // 7.5 as 3.0.
    EXPECT_EQ(renderSpec.repetitionCount, 10);
    EXPECT_EQ(renderSpec.pauseDuration, 3.0);
    EXPECT_TRUE(renderSpec.playTerm && renderSpec.playTranslation);
    EXPECT_FALSE(renderSpec.playExample);
    EXPECT_EQ(renderSpec.languagePair, "en-US_es-ES");
    EXPECT_EQ(renderSpec.sourceVoiceId, "A");
    EXPECT_EQ(renderSpec.sourceVoiceLanguageCode, "en-US");
    EXPECT_EQ(renderSpec.translationVoiceId, "B");
    EXPECT_EQ(renderSpec.translationVoiceLanguageCode, "es-ES");
    EXPECT_EQ(renderSpec.contentVersion, 1);
    EXPECT_FALSE(renderSpec.isCurrent);
    EXPECT_FALSE(renderSpec.legacyDerived);
    EXPECT_EQ(renderSpec.contentSnapshotJson, AudioRendererService::buildContentSnapshotJson(list));
    // The fingerprint must follow from the finished spec's own fields, so that recomputing it
    // later gives the same value.
    EXPECT_EQ(renderSpec.specHash, AudioRenderSpec::computeSpecHash(renderSpec, 1));
    EXPECT_EQ(renderSpec.createdAt, clock->now());
    // The settings stay as synced.
    EXPECT_EQ(db().collection<AudioListSettings>().findAll().front().repetitionCount, 10'000);

    // An older rendering's settings win where given, within the same bounds.
    const AudioRenderSpec legacy = run(renderer().buildListSpec(list, LegacyListSettings{.playExample = true, .pauseDuration = 1.5}));
    // The given playExample replaces the stored false and the given pause 1.5 replaces 7.5. No
    // repetition count is given, so that one still comes from the stored 10'000 and is cut to 10.
    EXPECT_TRUE(legacy.playExample);
    EXPECT_EQ(legacy.pauseDuration, 1.5);
    EXPECT_EQ(legacy.repetitionCount, 10);
    EXPECT_TRUE(legacy.legacyDerived);
    EXPECT_NE(legacy.specHash, renderSpec.specHash);
}

// The stored settings differ from the expected spec in playTerm, the repetition count and the
// pause, so a value leaking in from them would show.
TEST_F(AudioRendererServiceTest, AStoryRenderSpecHasFixedValuesWhateverTheSettings) {
    AudioListSettings settings;
    settings.playTerm = false;
    settings.repetitionCount = 4;
    settings.pauseDuration = 2.0;
    storeSettings(settings);
    // Creating a story asks the backend for its text, so the answer has to be scripted before
    // createAudioStory runs.
    backend.script("POST", kListeningCourses + "/r1/stories",
                   ScriptedAnswer::json({{"story_id", "s1"}, {"title", "T"}, {"words", Json::array()},
                                         {"paragraphs", {{{"index", 0}, {"text", "One."}}}}}));
    Recording r;
    r.name = "typed";
    r.languagePairString = "en-US_es-ES";
    r.recordingType = RecordingType::story;
    const auto id = run(recordingsServicePod().createAudioStory(r, "en", {storeTerm(course, "cat")}));
    const auto story = *run(recordingsServicePod().getRecordingById(id));

    const AudioRenderSpec renderSpec = run(renderer().buildStorySpec(story));
    EXPECT_EQ(renderSpec.recordingType, AudioRenderSpecRecordingType::story);
    EXPECT_TRUE(renderSpec.playTerm);
    EXPECT_FALSE(renderSpec.playTranslation || renderSpec.playExample);
    EXPECT_EQ(renderSpec.pauseDuration, 0.0);
    EXPECT_EQ(renderSpec.repetitionCount, 1);
    EXPECT_EQ(renderSpec.sourceVoiceId, "story:narration");
    EXPECT_FALSE(renderSpec.sourceVoiceLanguageCode || renderSpec.translationVoiceId || renderSpec.translationVoiceLanguageCode);
    EXPECT_EQ(renderSpec.languagePair, "en-US_es-ES");
    EXPECT_TRUE(renderSpec.contentSnapshotJson.contains("\"storyText\":\"One.\""));
    // A rebuild of a story gives a story render renderSpec.
    EXPECT_EQ(run(renderer().createAndStoreCurrentSpec(story)).recordingType, AudioRenderSpecRecordingType::story);
}

TEST_F(AudioRendererServiceTest, ResolvingKeepsTheStoredRenderSpecUntilTheContentOrARebuildAsksOtherwise) {
    auto list = storedList();
    AudioRenderSpecsRepository renderSpecs;

    // A first load makes and stores one; the rendering makes it current when it succeeds.
    const AudioRenderSpec first = run(renderer().resolveCurrentSpec(list));
    // An id other than the unsaved one shows that the spec is already stored, although it is not
    // yet current.
    EXPECT_NE(first.id, kUnsavedRecordId);
    EXPECT_EQ(specCount(), 1);
    // Stands in for a successful rendering. Without it there would be no current spec for the
    // following calls to compare with.
    run(renderSpecs.saveAsCurrent(first));

    // A rebuild with the same settings is the current render renderSpec itself.
    EXPECT_EQ(run(renderer().createAndStoreCurrentSpec(list)).id, first.id);
    EXPECT_EQ(specCount(), 1);

    // New settings: a load keeps the stored render renderSpec, a rebuild makes a new one.
    run(audioListStateProvider().updateSettings({.pauseDuration = 2.0}));
    EXPECT_EQ(run(renderer().resolveCurrentSpec(list)).specHash, first.specHash);
    const AudioRenderSpec second = run(renderer().createAndStoreCurrentSpec(list));
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.pauseDuration, 2.0);
    EXPECT_EQ(second.contentVersion, 1);
    EXPECT_EQ(specCount(), 2);
    run(renderSpecs.saveAsCurrent(second));

    // Back to the first settings: the older stored render renderSpec, found by its fingerprint.
    run(audioListStateProvider().updateSettings({.pauseDuration = 0.5}));
    // The match needs the same values as at the start: the first spec was built with a pause of
    // 0.5, so going back to 0.5 gives the same fingerprint and its record is returned instead of a
    // third one.
    EXPECT_EQ(run(renderer().createAndStoreCurrentSpec(list)).id, first.id);
    EXPECT_EQ(specCount(), 2);

    // Edited content: an unsaved render renderSpec of the next content version with the stored settings.
    list.audioListParts[0].originalText = "Kitten";
    const AudioRenderSpec edited = run(renderer().resolveCurrentSpec(list));
    EXPECT_EQ(edited.id, kUnsavedRecordId);
    EXPECT_EQ(edited.contentVersion, 2);
    // The pause tells where the settings come from: the second spec, with 2.0, is still the
    // current one, while the user's settings already say 0.5 again. A load of edited content
    // follows the current spec.
    EXPECT_EQ(edited.pauseDuration, 2.0);
    EXPECT_FALSE(edited.isCurrent);
    EXPECT_NE(edited.specHash, second.specHash);
    EXPECT_EQ(edited.specHash, AudioRenderSpec::computeSpecHash(edited, 1));
    EXPECT_TRUE(edited.contentSnapshotJson.contains("Kitten"));
    EXPECT_EQ(specCount(), 2);
    // A rebuild of the edited content raises the version too.
    EXPECT_EQ(run(renderer().createAndStoreCurrentSpec(list)).contentVersion, 2);
}

TEST_F(AudioRendererServiceTest, ARecordingWithoutARenderSpecAsksForAnOlderRenderingFirst) {
    class TakingOver final : public AudioRendererService {
    protected:
        // The recording is taken by value, so the coroutine holds its own copy for as long as it
        // runs.
        QCoro::Task<std::optional<AudioRenderSpec>> legacySpecFor(RecordingWithParts recording) const override {
            AudioRenderSpec renderSpec;
            renderSpec.recordingId = recording.recording.id;
            renderSpec.legacyDerived = true;
            co_return renderSpec;
        }
    };
    const auto list = storedList();
    // The temporary service lives until the end of the full expression, and run returns the
    // finished result within it, so the task does not outlive its object.
    const AudioRenderSpec renderSpec = run(TakingOver().resolveCurrentSpec(list));
    EXPECT_TRUE(renderSpec.legacyDerived);
    // The spec from the hook is handed back as it is: none was built from the settings and none
    // was stored.
    EXPECT_EQ(specCount(), 0);
}

TEST_F(AudioRendererServiceTest, ARecordingWithoutACourseTakesTheCurrentOneOfItsPairOnly) {
    Recording loose;
    loose.languagePairString = "en-US_es-ES";
    const LearningCourse found = run(renderer().courseForRecording(loose));
    EXPECT_EQ(found.id, course.id);
    // The course is not only returned but also set on the recording passed in.
    ASSERT_TRUE(loose.course);
    EXPECT_EQ(loose.course->id, course.id);

    // One pair is well formed but has no course here, the other cannot be read as a pair; both
    // must end in the same error.
    for (const char* pair : {"de-DE_en-US", "not a pair"}) {
        Recording other;
        other.languagePairString = pair;
        try {
            run(renderer().courseForRecording(other));
            // Reached only when nothing was thrown. It names the pair and lets the loop go on to
            // the next one.
            ADD_FAILURE() << pair;
        } catch (const RecordingCourseStateError& e) {
            EXPECT_EQ(e.detail(), "Learning course is required for recording audio");
        }
    }
}

}  // namespace
}  // namespace tavirol::test
