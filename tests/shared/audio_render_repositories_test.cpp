// The listening settings and render record repositories on the application's database.
#include "repository_test_base.h"
#include "shared/repositories/audio_list_settings_repository.h"
#include "shared/repositories/audio_render_artifacts_repository.h"
#include "shared/repositories/audio_render_specs_repository.h"

namespace tavirol::test {
namespace {

class AudioListSettingsRepositoryTest : public RepositoryTest {};

// Three saves must leave two records: one under the id "Unknown" from before the sign-in, and one
// for u1, whose second save takes the place of the first. Reading goes by the signed-in user, so
// the "Unknown" record does not turn up as u1's.
TEST_F(AudioListSettingsRepositoryTest, EachUserKeepsOneRecordWithTheLaterValues) {
    AudioListSettingsRepository repo;
    AudioListSettings first;
    first.repetitionCount = 2;
    run(repo.saveSettings(first));  // nobody signed in
    signIn("u1");
    EXPECT_FALSE(run(repo.getSettings()));
    run(repo.saveSettings(first));
    AudioListSettings second;
    second.repetitionCount = 3;
    second.pauseDuration = 1.5;
    run(repo.saveSettings(second));
    const auto all = db().collection<AudioListSettings>().findAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].userId, QStringLiteral("Unknown"));
    const auto mine = run(repo.getSettings());
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->repetitionCount, 3);
    EXPECT_EQ(mine->pauseDuration, 1.5);
    EXPECT_EQ(mine->userId, QStringLiteral("u1"));
}

class AudioRenderSpecsRepositoryTest : public RepositoryTest {
protected:
    static AudioRenderSpec spec(std::int64_t recordingId, const char* hash) {
        AudioRenderSpec s;
        s.recordingId = recordingId;
        s.specHash = QString::fromLatin1(hash);
        // A spec goes in as not current, so a current flag found later can only come from
        // saveAsCurrent.
        s.isCurrent = false;
        return s;
    }
};

TEST_F(AudioRenderSpecsRepositoryTest, OneSpecOfARecordingIsCurrent) {
    AudioRenderSpecsRepository repo;
    const auto first = run(repo.saveAsCurrent(spec(1, "aa")));
    run(repo.saveAsCurrent(spec(2, "bb")));
    // The clock moves on so that the updatedAt checks can tell old times from new ones: both the
    // spec that becomes current and the one that gives way must carry the later time.
    clock->advanceSeconds(5);
    const auto second = run(repo.saveAsCurrent(spec(1, "cc")));
    const auto current = run(repo.getCurrentByRecordingId(1));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->id, second);
    EXPECT_EQ(current->updatedAt, clock->now());
    // This copy keeps the stored id and the cleared flag. Saving it again further down has to
    // update that record instead of adding one, as the current spec is then expected under the id
    // of the first.
    const auto old = *db().collection<AudioRenderSpec>().get(first);
    EXPECT_FALSE(old.isCurrent);
    EXPECT_EQ(old.updatedAt, clock->now());
    EXPECT_TRUE(run(repo.getCurrentByRecordingId(2)));  // another recording's stays current
    EXPECT_FALSE(run(repo.getCurrentByRecordingId(3)));

    // Making a stored older render spec current again.
    run(repo.saveAsCurrent(old));
    EXPECT_EQ(run(repo.getCurrentByRecordingId(1))->id, first);
    // Stored as "cc" and asked for as "CC": the lookup disregards letter case, and it also finds a
    // spec that is no longer current.
    EXPECT_EQ(run(repo.getBySpecHash("CC"))->id, second);
    EXPECT_FALSE(run(repo.getBySpecHash("dd")));
}

class AudioRenderArtifactsRepositoryTest : public RepositoryTest {};

TEST_F(AudioRenderArtifactsRepositoryTest, ActivatingAnArtifactDeactivatesTheOthersOfItsRecording) {
    AudioRenderArtifactsRepository repo;
    const auto artifact = [](std::int64_t recordingId, const char* hash, bool active) {
        AudioRenderArtifact a;
        a.recordingId = recordingId;
        a.specHash = QString::fromLatin1(hash);
        a.isActive = active;
        return a;
    };
    const auto first = run(repo.saveArtifact(artifact(1, "aa", true)));
    // Recording 1 starts with its first artifact active and this one inactive; the artifact of
    // recording 2 shows that the switch stays within one recording.
    const auto second = run(repo.saveArtifact(artifact(1, "bb", false)));
    const auto other = run(repo.saveArtifact(artifact(2, "cc", true)));
    run(repo.activateArtifact(second));
    EXPECT_EQ(run(repo.getActiveByRecordingId(1))->id, second);
    EXPECT_FALSE(db().collection<AudioRenderArtifact>().get(first)->isActive);
    EXPECT_EQ(run(repo.getActiveByRecordingId(2))->id, other);
    // Clearing the flags before looking up the id would leave recording 1 without an active
    // artifact here.
    run(repo.activateArtifact(9999));  // not stored: nothing changes
    EXPECT_EQ(run(repo.getActiveByRecordingId(1))->id, second);
    EXPECT_EQ(run(repo.getBySpecHash("BB"))->id, second);
    EXPECT_FALSE(run(repo.getActiveByRecordingId(3)));
}

}  // namespace
}  // namespace tavirol::test
