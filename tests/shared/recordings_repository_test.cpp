/*
 * Checks how recordings, their list and story parts, and the courses they link to are stored, read
 * and deleted together. Saving a recording finds or makes the course for its normalized pair and
 * owner, and parts take over that course once they are attached to the recording. Reads then
 * filter by pair, owner and a course that is not soft-deleted. Deletes carry on to parts and
 * render records. Tests call the repository, or write rows directly where it would fill in too
 * much, and compare the stored rows and links.
 */
#include "repository_test_base.h"
#include "services/file_system/file_system_service.h"
#include "shared/models/audio_render_artifact.h"
#include "shared/models/audio_render_spec.h"
#include "shared/repositories/recordings_repository.h"

#include <QDir>
#include <QFileInfo>

namespace tavirol::test {
namespace {

// repo() builds a new repository on each call, so what one step leaves for the next has to be in
// the database.
class RecordingsRepositoryTest : public RepositoryTest {
protected:
    // Leaves the course unset and the owner at its default, so a test sees what the repository
    // fills in when saving.
    static Recording recording(const QString& name, const QString& pair = "en-US_es-ES",
                               RecordingType type = RecordingType::list) {
        Recording r;
        r.name = name;
        r.languagePairString = pair;
        r.recordingType = type;
        return r;
    }
    std::vector<LearningCourse> courses() { return db().collection<LearningCourse>().findAll(); }
    // Reads the stored link by the part's or recording's id, so objects held by the test play no
    // role. The result is empty when there is no link. A name other than the first two is looked
    // up among the story parts.
    std::optional<std::int64_t> courseOf(const char* collection, std::int64_t id) {
        if (std::string(collection) == "Recording") return db().collection<Recording>().linkedId(id, "course");
        if (std::string(collection) == "AudioListPart") return db().collection<AudioListPart>().linkedId(id, "course");
        return db().collection<AudioStoryPart>().linkedId(id, "course");
    }
    // Works on a copy: the row gets deletedAt and stays in the table, while the caller's object
    // keeps its old value.
    void softDelete(LearningCourse course) {
        course.deletedAt = clock->now();
        db().writeTxn([&] { db().collection<LearningCourse>().put(course); });
    }

    const LanguagePair spanish = LanguagePair::fromString("en-US_es-ES");
    // Made after the fixture put the test database in place.
    static RecordingsRepository repo() { return RecordingsRepository(); }
};

TEST_F(RecordingsRepositoryTest, ANewRecordingJoinsTheLiveCourseOfItsPairAndOwner) {
    // Nobody signed in: the owner is "Unknown".
    const auto anonymousId = run(repo().saveNewRecording(recording("a", "en_es")));
    EXPECT_EQ(db().collection<Recording>().get(anonymousId)->userId, "Unknown");

    signIn("u1");
    // The short pair en_es is normalized to en-US_es-ES, so this save and the one of "c" below
    // share a course although their pairs are spelled differently.
    const auto first = run(repo().saveNewRecording(recording("b", "en_es")));
    Recording own = recording("c");
    own.userId = "u1";
    own.course = storeCourse("en-US_es-ES", "u2");  // another user's course is not kept
    const auto second = run(repo().saveNewRecording(own));
    const auto all = courses();
    // Three saves and one stored course give three courses, not four: "b" makes the course of u1
    // and "c" reuses it.
    ASSERT_EQ(all.size(), 3u);  // Unknown's, u2's, u1's
    const auto mine = std::ranges::find(all, std::optional<QString>("u1"), &LearningCourse::userId);
    ASSERT_NE(mine, all.end());
    // The course was made on the device by the save, so it is marked as still to be created on the
    // backend. The spelling it came from is kept beside the normalized pair.
    EXPECT_EQ(mine->syncStatus, LearningCourseSyncStatus::pendingCreate);
    EXPECT_EQ(mine->originalLegacyLanguagePair, "en_es");
    EXPECT_EQ(db().collection<Recording>().get(first)->userId, "u1");
    EXPECT_EQ(courseOf("Recording", first), mine->id);
    EXPECT_EQ(courseOf("Recording", second), mine->id);
    EXPECT_NE(courseOf("Recording", anonymousId), mine->id);
}

TEST_F(RecordingsRepositoryTest, ReadsGiveTheOwnersRecordingsOfLiveCoursesOfThePair) {
    signIn("u1");
    const auto cat = run(repo().saveNewRecording(recording("Cats")));
    run(repo().saveNewRecording(recording("Dogs")));
    run(repo().saveNewRecording(recording("Hunde", "de-DE_en-US")));
    // Same name and same pair as the first recording, so the owner is all that keeps it out of the
    // results.
    Recording foreign = recording("Cats");
    foreign.userId = "u2";
    run(repo().saveNewRecording(foreign));

    std::vector<QStringList> seen;
    QObject context;
    // The first list arrives before run returns, as the size check below shows. The subscription
    // does not depend on the temporary repository it was made with; later lists still reach the
    // callback while context lives.
    run(repo().listenAllRecordingsByUserId(LanguagePair::fromString("en_es"), &context, [&](std::vector<Recording> list) {
        QStringList names;
        for (const auto& r : list) names << r.name;
        seen.push_back(names);
    }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (QStringList{"Cats", "Dogs"}));
    EXPECT_EQ(run(repo().getAllUserRecordingsByLanguagePair(spanish)).size(), 2u);

    // Names match exactly.
    struct Case {
        const char* name;
        bool found;
    };
    // "Hunde" is stored and owned by u1 but belongs to the German pair, so it fails on the pair;
    // the other two misses fail on case and on a trailing blank.
    for (const Case& c : {Case{"Cats", true}, Case{"cats", false}, Case{"Cats ", false}, Case{"Hunde", false}}) {
        EXPECT_EQ(run(repo().getRecordingByName(spanish, c.name)).has_value(), c.found) << c.name;
    }
    // An empty user id means the signed-in user, here u1. The two lookups after the course check
    // fail although the id exists, one for its pair and one for its owner.
    const auto byId = run(repo().getRecordingById(spanish, "", cat));
    ASSERT_TRUE(byId);
    ASSERT_TRUE(byId->course);
    EXPECT_EQ(byId->course->normalizedLanguagePair, "en-US_es-ES");
    EXPECT_FALSE(run(repo().getRecordingById(LanguagePair::fromString("de-DE_en-US"), "", cat)));
    EXPECT_FALSE(run(repo().getRecordingById(spanish, "u2", cat)));

    // A recording whose course was soft-deleted is gone from every read.
    softDelete(byId->course.value());
    EXPECT_TRUE(run(repo().getAllUserRecordingsByLanguagePair(spanish)).empty());
    EXPECT_FALSE(run(repo().getRecordingByName(spanish, "Cats")));
    EXPECT_FALSE(run(repo().getRecordingById(spanish, "u1", cat)));
    // The new recording is German, so the Spanish list has no reason to show it. The listener gets
    // one more reading, from 1 to 2, and that reading is empty because the Spanish course is gone.
    run(repo().saveNewRecording(recording("Hunde 2", "de-DE_en-US")));  // a change: the stream reads again
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].isEmpty());
}

// Follows story parts from loose rows to parts of a recording, then does the same in short for
// list parts.
TEST_F(RecordingsRepositoryTest, PartsFollowTheRecordingsCourseWhenTheRecordingAndItsPartsAreStored) {
    signIn("u1");
    // Parts made while the recording had no course keep none.
    Recording r = recording("Story", "en-US_es-ES", RecordingType::story);
    AudioStoryPart first;
    first.storyText = "One.";
    AudioStoryPart second;
    second.storyText = "Two.";
    second.course = storeCourse("de-DE_en-US", "u1");  // a course of another key moves
    // The ids are copied back by hand, since the update below has to find these rows again and not
    // add new ones.
    first.id = run(repo().createAudioStoryPart(first));
    second.id = run(repo().createAudioStoryPart(second));
    EXPECT_FALSE(courseOf("AudioStoryPart", first.id));
    EXPECT_EQ(courseOf("AudioStoryPart", second.id), second.course->id);

    r.id = run(repo().saveNewRecording(r));
    const auto courseId = *courseOf("Recording", r.id);
    // The recording is read back first, so the repository gets the stored state and not the local
    // r, which knows nothing of its course. The second part moves here from the German course to
    // the recording's own.
    run(repo().updateRecordingNameAndSaveAudioParts(*run(repo().getById(r.id)), {first, second}, ""));
    EXPECT_EQ(run(repo().getById(r.id))->name, "Story");  // an empty name keeps the old one
    EXPECT_EQ(courseOf("AudioStoryPart", first.id), courseId);
    EXPECT_EQ(courseOf("AudioStoryPart", second.id), courseId);
    EXPECT_EQ(run(repo().audioStoryPartsOf(r.id)).size(), 2u);

    // A later call adds parts to the link and renames.
    AudioStoryPart third;
    third.storyText = "Three.";
    // Only the new part is passed, and it was never stored before: the call stores it and adds it
    // to the existing link, which grows from 2 to 3 parts.
    run(repo().updateRecordingNameAndSaveAudioParts(*run(repo().getById(r.id)), {third}, "The Title"));
    EXPECT_EQ(run(repo().getById(r.id))->name, "The Title");
    const auto parts = run(repo().audioStoryPartsOf(r.id));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(courseOf("AudioStoryPart", parts[2].id), courseId);

    // List parts alike.
    Recording list = recording("List");
    list.id = run(repo().saveNewRecording(list));
    AudioListPart item;
    item.wordKey = "word_1";
    item.id = run(repo().createAudioListPart(item));
    run(repo().updateRecordingLinkedAudioListParts(*run(repo().getById(list.id)), {item}));
    // The list has the same owner and pair as the story, so both recordings share one course and
    // courseId can be used again.
    EXPECT_EQ(courseOf("AudioListPart", item.id), courseId);
    EXPECT_EQ(run(repo().audioListPartsOf(list.id)).size(), 1u);
}

TEST_F(RecordingsRepositoryTest, RenderingWriteBacksStoreThePlaceOnlyOfLinkedParts) {
    // A recording stored without a course gets one the first time its duration is stored.
    Recording r = recording("List");
    r.userId = "u1";
    // Put directly into the collection, because saveNewRecording would have given it a course at
    // once.
    db().writeTxn([&] { db().collection<Recording>().put(r); });
    AudioListPart linked;
    AudioListPart loose;
    // Putting the parts first fills in their ids, which the link needs. The second part is
    // deliberately left out of the link.
    db().writeTxn([&] {
        db().collection<AudioListPart>().put(linked);
        db().collection<AudioListPart>().put(loose);
        db().collection<Recording>().updateLinks(r.id, "audioListParts", {linked.id});
    });
    run(repo().updateRecordingModelDurationById(r.id, 4200));
    EXPECT_EQ(run(repo().getById(r.id))->duration, 4200);
    const auto courseId = courseOf("Recording", r.id);
    ASSERT_TRUE(courseId);
    // No course existed before the duration was stored, so the first one in the table is the one
    // just made.
    EXPECT_EQ(courses().front().syncStatus, LearningCourseSyncStatus::pendingCreate);

    // The arguments are duration, end and start, in that order: 1000 + 900 = 1900. Swapping the
    // last two would still compile.
    run(repo().updateAudioListPartModelDetailsById(linked.id, 900, 1900, 1000));
    const auto stored = *db().collection<AudioListPart>().get(linked.id);
    EXPECT_EQ(stored.duration, 900);
    EXPECT_EQ(stored.end, 1900);
    EXPECT_EQ(stored.start, 1000);
    EXPECT_EQ(courseOf("AudioListPart", linked.id), courseId);

    run(repo().updateAudioListPartModelDetailsById(loose.id, 900, 1900, 1000));
    // The whole row is compared, so not one field of a part without a recording may change, even
    // though the id given is valid.
    EXPECT_EQ(*db().collection<AudioListPart>().get(loose.id), loose);
    EXPECT_FALSE(courseOf("AudioListPart", loose.id));
    run(repo().updateRecordingModelDurationById(9999, 1));  // nothing there: nothing written
    EXPECT_EQ(db().collection<Recording>().count(), 1);
}

TEST_F(RecordingsRepositoryTest, DeletingARecordingTakesOnlyThePartsOfItsKind) {
    signIn("u1");
    Recording list = recording("List");
    list.id = run(repo().saveNewRecording(list));
    AudioListPart item;
    AudioStoryPart paragraph;
    db().writeTxn([&] {
        db().collection<AudioListPart>().put(item);
        db().collection<AudioStoryPart>().put(paragraph);
        // A list recording is linked to both kinds of parts here, so the test can tell whether
        // deletion goes by the recording's type or by whatever is linked.
        db().collection<Recording>().updateLinks(list.id, "audioListParts", {item.id});
        db().collection<Recording>().updateLinks(list.id, "audioStoryParts", {paragraph.id});
    });
    run(repo().deleteRecordingById(12345));
    EXPECT_EQ(db().collection<Recording>().count(), 1);

    run(repo().deleteRecordingById(list.id));
    EXPECT_EQ(db().collection<Recording>().count(), 0);
    EXPECT_EQ(db().collection<AudioListPart>().count(), 0);
    // The paragraph stays although it was linked, because the deleted recording was a list.
    EXPECT_EQ(db().collection<AudioStoryPart>().count(), 1);

    // A course's deletion takes the user's recordings of it with both kinds of parts.
    Recording story = recording("Story", "en-US_es-ES", RecordingType::story);
    story.id = run(repo().saveNewRecording(story));
    // The paragraph that survived is read again and attached to a story, so the course delete
    // below has a story part to take along.
    run(repo().updateRecordingNameAndSaveAudioParts(*run(repo().getById(story.id)),
                                                  {*db().collection<AudioStoryPart>().get(paragraph.id)}, ""));
    Recording other = recording("Other", "de-DE_en-US");
    other.id = run(repo().saveNewRecording(other));
    // The result is the number of recordings deleted. The right course with the wrong user gives 0
    // and changes nothing; with u1 it gives 1.
    EXPECT_EQ(run(repo().deleteByUserIdAndCourseId("u2", *courseOf("Recording", story.id))), 0);
    EXPECT_EQ(run(repo().deleteByUserIdAndCourseId("u1", *courseOf("Recording", story.id))), 1);
    EXPECT_EQ(db().collection<AudioStoryPart>().count(), 0);
    EXPECT_EQ(db().collection<Recording>().count(), 1);
}

TEST_F(RecordingsRepositoryTest, DeletingRecordingsTakesTheirRenderRecordsAndTheCourseDeleteTheirFolders) {
    signIn("u1");
    // A and B share the Spanish course, C and D the German one, so one course can be deleted whole
    // while the other serves as the control.
    const auto doomed = run(repo().saveNewRecording(recording("A")));
    const auto alsoDoomed = run(repo().saveNewRecording(recording("B")));
    const auto kept = run(repo().saveNewRecording(recording("C", "de-DE_en-US")));
    const auto single = run(repo().saveNewRecording(recording("D", "de-DE_en-US")));
    const QString root = fileSystemServicePod().audioRecordingsDirectory();
    // Every recording gets one spec, one artifact and a folder named after its id, with a
    // subfolder named after the hash. For id 3 that is 3/spec-3 under the root.
    for (const auto id : {doomed, alsoDoomed, kept, single}) {
        AudioRenderSpec spec;
        spec.recordingId = id;
        spec.specHash = QStringLiteral("spec-%1").arg(id);
        AudioRenderArtifact artifact;
        artifact.recordingId = id;
        artifact.specHash = spec.specHash;
        db().writeTxn([&] {
            db().collection<AudioRenderSpec>().put(spec);
            db().collection<AudioRenderArtifact>().put(artifact);
        });
        QDir().mkpath(root + "/" + QString::number(id) + "/" + spec.specHash);
    }
    // Adds specs and artifacts together: 2 means both are still there, 0 that both are gone.
    const auto renderRecordsOf = [&](std::int64_t id) {
        return db().collection<AudioRenderSpec>().filter(AudioRenderSpecQuery::recordingIdEqualTo(id)).count() +
               db().collection<AudioRenderArtifact>().filter(AudioRenderArtifactQuery::recordingIdEqualTo(id)).count();
    };

    // The course id has to be looked up while the recording still exists, since the link goes with
    // it. The 2 stands for A and B.
    EXPECT_EQ(run(repo().deleteByUserIdAndCourseId("u1", *courseOf("Recording", doomed))), 2);
    for (const auto id : {doomed, alsoDoomed}) {
        EXPECT_EQ(renderRecordsOf(id), 0) << id;
        EXPECT_FALSE(QFileInfo::exists(root + "/" + QString::number(id))) << id;
    }
    for (const auto id : {kept, single}) {
        EXPECT_EQ(renderRecordsOf(id), 2) << id;
        EXPECT_TRUE(QFileInfo::exists(root + "/" + QString::number(id))) << id;
    }

    // One recording's delete takes its render records; its folder is left to the caller.
    run(repo().deleteRecordingById(single));
    // D loses both its records while C, a recording of the same course, keeps its own: deleting by
    // id does not spread to the course.
    EXPECT_EQ(renderRecordsOf(single), 0);
    EXPECT_EQ(renderRecordsOf(kept), 2);
    EXPECT_TRUE(QFileInfo::exists(root + "/" + QString::number(single)));
}

}  // namespace
}  // namespace tavirol::test
