/*
 * Runs the recordings service from the call a screen would make down to the rows, folders and log
 * lines it leaves. Creating a story asks the scripted backend for the text and stores a recording
 * with one part per paragraph; creating a list needs no such answer and builds its parts from the
 * terms. Lookups and deletes go by the current pair, so a recording of another pair counts as not
 * found. Backend answers must be scripted before the call that uses them. The last test checks the
 * sorting functions alone, without the fixture.
 */
#include "listening_test_base.h"
#include "shared/models/audio_render_spec.h"
#include "shared/services/recordings_service.h"

#include <QDir>
#include <QSignalSpy>

namespace tavirol::test {
namespace {

class RecordingsServiceTest : public ListeningTest {
protected:
    // The pair is that of the fixture's course; with another one the service would not find the
    // recording again by its id.
    static Recording newRecording(const QString& name, RecordingType type) {
        Recording r;
        r.name = name;
        r.languagePairString = "en-US_es-ES";
        r.recordingType = type;
        r.userId = "u1";
        return r;
    }
    // Scripts the answer to the next story request. The title is passed as Json and goes into the
    // body untouched, blanks included, and the paragraphs are numbered from 0.
    void answerStory(const Json& title, const std::vector<std::string>& paragraphs) {
        Json list = Json::array();
        for (std::size_t i = 0; i < paragraphs.size(); ++i) list.push_back({{"index", i}, {"text", paragraphs[i]}});
        backend.script("POST", kListeningCourses + "/r1/stories",
                       ScriptedAnswer::json({{"story_id", "s1"}, {"title", title}, {"words", Json::array()},
                                             {"paragraphs", list}}));
    }
    // Stores the terms, so each of them has an id of its own; the list test relies on that for its
    // keys.
    std::vector<WordIsar> terms(std::initializer_list<const char*> texts) {
        std::vector<WordIsar> out;
        for (const char* t : texts) out.push_back(storeTerm(course, t));
        return out;
    }
    std::optional<std::int64_t> courseOf(std::int64_t recordingId) {
        return db().collection<Recording>().linkedId(recordingId, "course");
    }
    RecordingsService& service() { return recordingsServicePod(); }
};

TEST_F(RecordingsServiceTest, AStoryTakesItsTitleAndOnePartPerParagraph) {
    struct Case {
        const char* name;
        Json title;
        std::vector<std::string> paragraphs;
        const char* recordingName;
    };
    // The backend's title is trimmed and replaces the name "typed". The second title is empty
    // after trimming, so the fixed name is used. A story without paragraphs is still a valid
    // recording with zero parts.
    const std::vector<Case> cases{
        {"a title with blanks around it", "  The Cat  ", {"The cat sat.", "It slept."}, "The Cat"},
        {"a blank title and no paragraphs", "   ", {}, "Untitled Story"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerStory(c.title, c.paragraphs);
        const auto id = run(service().createAudioStory(newRecording("typed", RecordingType::story), "en",
                                                       terms({"cat", "sleep"})));
        const auto stored = run(service().getRecordingById(id));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->recording.name, c.recordingName);
        EXPECT_EQ(courseOf(id), course.id);
        ASSERT_EQ(stored->audioStoryParts.size(), c.paragraphs.size());
        for (std::size_t i = 0; i < c.paragraphs.size(); ++i) {
            const auto& part = stored->audioStoryParts[i];
            EXPECT_EQ(part.storyText, QString::fromStdString(c.paragraphs[i]));
            EXPECT_EQ(part.backendStoryId, "s1");
            EXPECT_EQ(part.languagePairString, "en");
            // A new part has no audio yet, so its length starts at zero.
            EXPECT_EQ(part.duration, 0);
            EXPECT_EQ(db().collection<AudioStoryPart>().linkedId(part.id, "course"), course.id);
        }
    }
    const auto asked = backend.requests().back();
    EXPECT_EQ(asked.path, kListeningCourses + "/r1/stories");
    // The words go out as they are displayed, so the stored "cat" and "sleep" are sent
    // capitalized.
    EXPECT_EQ(asked.jsonBody(), (Json{{"words", {"Cat", "Sleep"}}}));  // the display texts
}

TEST_F(RecordingsServiceTest, AStoryTheBackendRefusesLeavesNoRecording) {
    backend.script("POST", kListeningCourses + "/r1/stories",
                   ScriptedAnswer::errorBody(503, "unavailable", "Stories are resting"));
    // Caught by hand because the detail text is checked too. Without ADD_FAILURE, a call that did
    // not throw would pass unnoticed.
    try {
        run(service().createAudioStory(newRecording("typed", RecordingType::story), "en", terms({"cat"})));
        ADD_FAILURE() << "a story was made";
    } catch (const AudioStoryCreationError& e) {
        // The screen gets a general sentence. The backend's own words, "Stories are resting", do
        // not appear in it.
        EXPECT_EQ(e.detail(), "Failed to create audio story, please try again");
    }
    // A refused story must leave neither an empty recording nor stray parts behind.
    EXPECT_EQ(db().collection<Recording>().count(), 0);
    EXPECT_EQ(db().collection<AudioStoryPart>().count(), 0);
    EXPECT_TRUE(logText().contains("Error generating story: "));
    EXPECT_TRUE(logText().contains("Failed to create story"));

    // A course the backend does not know yet cannot be asked either.
    LearningCourse unsynced = course;
    // Without a remote id there is no course address to ask for a story, so the course has to be
    // created on the backend first. That request is the one scripted to fail with 500 below.
    unsynced.remoteId = std::nullopt;
    unsynced.syncStatus = LearningCourseSyncStatus::pendingCreate;
    // The copy keeps the course's id, so this put replaces the fixture's row and does not add a
    // second course for the pair.
    db().writeTxn([&] { db().collection<LearningCourse>().put(unsynced); });
    backend.script("POST", kListeningCourses, ScriptedAnswer::errorBody(500, "internal", "down"));
    EXPECT_THROW(run(service().createAudioStory(newRecording("typed", RecordingType::story), "en", terms({"cat"}))),
                 AudioStoryCreationError);
    EXPECT_EQ(db().collection<Recording>().count(), 0);
}

TEST_F(RecordingsServiceTest, AListKeysItsTermsByIdOrPositionAndLinksItsParts) {
    auto picked = terms({"cat", "dog", "bird"});
    // Replaces the stored "dog" by a term that has no id from the database, so its key has to come
    // from somewhere else.
    picked[1] = WordIsar::create("u1", {.course = course, .languagePair = course.languagePair(), .text = "dog",
                                        .translation = "perro"});  // never saved
    const auto id = run(service().createAudioList(newRecording("Pets", RecordingType::list), "en", picked));

    const auto stored = run(service().getRecordingById(id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->recording.name, "Pets");
    ASSERT_EQ(stored->audioListParts.size(), 3u);
    // A stored term is keyed by its id, an unsaved one by its place counted from 1: "dog" at index
    // 1 becomes word_2. The order of the keys is the order in which the terms were picked.
    const QStringList keys{"word_" + QString::number(picked[0].id), "word_2", "word_" + QString::number(picked[2].id)};
    for (int i = 0; i < 3; ++i) {
        const auto& part = stored->audioListParts[static_cast<std::size_t>(i)];
        EXPECT_EQ(part.wordKey, keys[i]);
        EXPECT_EQ(part.originalText, WordIsarX::displayText(picked[static_cast<std::size_t>(i)]));
        EXPECT_EQ(part.translationText, WordIsarX::displayTranslation(picked[static_cast<std::size_t>(i)]));
        EXPECT_EQ(part.languagePairString, "en");
        EXPECT_EQ(db().collection<AudioListPart>().linkedId(part.id, "course"), course.id);
    }
    EXPECT_TRUE(logText().contains("Creating recording"));
}

TEST_F(RecordingsServiceTest, DeletingTakesTheRecordingsFoldersAndRenderRecordsOnly) {
    Recording list = newRecording("My List #1", RecordingType::list);
    // A fixed id lets the folder names below be written out.
    list.id = 12;
    run(RecordingsRepository().saveNewRecording(list));
    AudioRenderSpec renderSpec;
    renderSpec.recordingId = 12;
    renderSpec.specHash = "h12";
    db().writeTxn([&] { db().collection<AudioRenderSpec>().put(renderSpec); });
    const auto& files = fileSystemServicePod();
    // The folder name joins the kind, the id and a simplified title: "My List #1" becomes
    // my-list-1, in lower case, with the blank and the # together giving one hyphen.
    const QString working = files.appTemporaryDirectory() + "/audio_list_12_my-list-1";
    const QString rendered = files.audioRecordingsDirectory() + "/12";
    // A folder for a neighbouring id, there to show that the delete removes exactly folder 12.
    const QString otherRendered = files.audioRecordingsDirectory() + "/13";
    for (const auto& folder : {working, rendered, otherRendered}) ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(service().getAudioListDirectory(12, "My List #1"), working);
    // A story's folder depends on its id alone, so renaming a story does not move it.
    EXPECT_EQ(service().getAudioStoryDirectory(7), files.appTemporaryDirectory() + "/audio_story_7");

    // A recording of another pair is not found: logged, nothing deleted.
    Recording german = newRecording("Hunde", RecordingType::list);
    german.languagePairString = "de-DE_en-US";
    const auto germanId = run(RecordingsRepository().saveNewRecording(german));
    // The id exists, but the service looks it up under the current pair, en-US_es-ES. The call
    // ends normally, without throwing, and both recordings remain.
    run(service().deleteRecordingById(germanId));
    EXPECT_TRUE(logText().contains("Deleting recording: recording not found for ID: " + QString::number(germanId)));
    EXPECT_EQ(db().collection<Recording>().count(), 2);

    run(service().deleteRecordingById(12));
    // Both places are emptied: the working folder, found through the recording's name, and the
    // rendered one, found through its id.
    EXPECT_FALSE(QDir(working).exists());
    EXPECT_FALSE(QDir(rendered).exists());
    EXPECT_TRUE(QDir(otherRendered).exists());
    EXPECT_FALSE(db().collection<Recording>().get(12));
    EXPECT_TRUE(db().collection<Recording>().get(germanId));
    EXPECT_EQ(db().collection<AudioRenderSpec>().count(), 0);
}

TEST_F(RecordingsServiceTest, ADeletionFailureReachesTheScreenAsTheUnknownKey) {
    Recording list = newRecording("List", RecordingType::list);
    const auto id = run(RecordingsRepository().saveNewRecording(list));
    // The trigger makes SQLite itself refuse the deletion, so the error takes the real way up
    // through the repository and the service.
    sql("CREATE TRIGGER refuse BEFORE DELETE ON Recording BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    try {
        run(service().deleteRecordingById(id));
        ADD_FAILURE() << "the deletion went through";
    } catch (const AppError& e) {
        // The screen is given a translation key, not the database's message "refused"; the log
        // line below records that the deletion failed.
        EXPECT_EQ(e.key(), "common.errors.unknown");
    }
    EXPECT_TRUE(logText().contains("Error deleting recording"));
}

TEST_F(RecordingsServiceTest, TheTogglesCycleThroughTheirOrders) {
    QSignalSpy changed(&service(), &RecordingsService::changed);
    for (int i = 0; i < 3; ++i) service().toggleAudioWordsSortBy();
    EXPECT_EQ(service().audioWordsSortBy(), AudioWordsSortBy::alphabeticallyAtoZ);
    // With an argument the call sets that order directly and does not step to the next one.
    service().toggleAudioWordsSortBy(AudioWordsSortBy::selectedFirst);
    EXPECT_EQ(service().audioWordsSortBy(), AudioWordsSortBy::selectedFirst);
    // Three steps and one direct choice, each announced once.
    EXPECT_EQ(changed.count(), 4);

    // This order is kept in a provider and not in the service object, hence the static call. The
    // fourth step ends on createDateDesc, the neighbour before alphabeticallyAtoZ, which closes
    // the circle.
    std::vector<RecordingsSortBy> seen;
    for (int i = 0; i < 4; ++i) {
        RecordingsService::toggleRecordingsSortBy();
        seen.push_back(recordingsSortByProvider().value());
    }
    EXPECT_EQ(seen, (std::vector<RecordingsSortBy>{RecordingsSortBy::alphabeticallyAtoZ,
                                                   RecordingsSortBy::alphabeticallyZtoA, RecordingsSortBy::createDateAsc,
                                                   RecordingsSortBy::createDateDesc}));
}

TEST(RecordingsSortByTest, NamesByCodeUnitsAndTimesWithTheMissingOnesAsNow) {
    // Later than every time in the list, so a recording without a time, counted as now, is the
    // newest: last in ascending order and first in descending.
    const Instant now = Instant::fromMillis(10'000);
    auto rec = [](const char* name, std::optional<std::int64_t> at) {
        Recording r;
        r.name = name;
        if (at) r.createAt = Instant::fromMillis(*at);
        return r;
    };
    const std::vector<Recording> list{rec("apple", 2'000), rec("Zebra", std::nullopt), rec("mango", 1'000),
                                      rec("Apple", 3'000)};
    auto names = [&](RecordingsSortBy order) {
        QStringList out;
        for (const auto& r : RecordingsSortBys::sortAudioRecordings(order, list, now)) out << r.name;
        return out;
    };
    // Capital letters have lower code units than small ones, so "Zebra" comes before "apple". A
    // comparison by locale or without case would mix them.
    EXPECT_EQ(names(RecordingsSortBy::alphabeticallyAtoZ), (QStringList{"Apple", "Zebra", "apple", "mango"}));
    EXPECT_EQ(names(RecordingsSortBy::alphabeticallyZtoA), (QStringList{"mango", "apple", "Zebra", "Apple"}));
    // Compares 1000, 2000, 3000 and, for "Zebra", the 10000 of now.
    EXPECT_EQ(names(RecordingsSortBy::createDateAsc), (QStringList{"mango", "apple", "Apple", "Zebra"}));
    EXPECT_EQ(names(RecordingsSortBy::createDateDesc), (QStringList{"Zebra", "Apple", "apple", "mango"}));
    EXPECT_EQ(RecordingsSortBys::toString(RecordingsSortBy::createDateDesc), "RecordingsSortBy.createDateDesc");
    EXPECT_EQ(AudioWordsSortBys::toString(AudioWordsSortBy::selectedFirst), "AudioWordsSortBy.selectedFirst");
}

}  // namespace
}  // namespace tavirol::test
