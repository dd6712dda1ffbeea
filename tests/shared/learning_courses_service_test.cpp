/*
 * Runs the learning-course sync against a scripted backend and the test's own database, and checks
 * both the rows left behind and the requests that went out. A typical test stores courses for a
 * signed-in user, scripts the answers for the course paths, runs a push, pull or refresh to its
 * end and reads the rows back. Answers have to be scripted before the call that needs them. Other
 * tests go to the repository for finding or creating a course by its language pair, or watch the
 * live list of active courses, which follows the same database and signed-in user.
 */
#include "api/user_data/user_data_api.h"
#include "platform/package_info.h"
#include "repository_test_base.h"
#include "shared/services/learning_courses_service.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"

namespace tavirol::test {
namespace {

const std::string kBase = "/api/v1/public/user-data/learning-courses";

// Builds a course as the backend would send it. The learning voice is fixed to "voice-l" and the
// translation voice to null, so a local course that shows "voice-l" has taken its data from an
// answer. Tests vary updatedAt to decide which side is newer.
Json apiCourse(const std::string& id, const std::string& learning, const std::string& translation,
               const std::string& updatedAt, bool deleted = false, const std::string& prefs = "{}") {
    return {{"id", id},
            {"learning_language_code", learning},
            {"translation_language_code", translation},
            {"preferences_json", prefs},
            {"learning_voice", {{"name", "voice-l"}, {"language_code", learning}}},
            {"translation_voice", nullptr},
            {"created_at", "2020-01-01T00:00:00Z"},
            {"updated_at", updatedAt},
            {"deleted_at", deleted ? Json("2024-01-01T00:00:00Z") : Json(nullptr)}};
}

Json courseList(std::vector<Json> courses) { return {{"courses", Json(courses)}}; }

class LearningCoursesServiceTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        // Kept as a member so that tests which sign in a second user can reuse the same token
        // source.
        identity = std::make_shared<FakeIdTokenSource>();
        bindFakeClientSources();
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{2000, 2000, 2000}));
        currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u1"), .idTokens = identity});
    }

    void TearDown() override {
        // The client goes first, so that its open connections do not hold the backend's stop.
        publicApiServicePod.overrideWith(nullptr);
        // These are reset here because backend is a member and is destroyed only after TearDown
        // has returned.
        userDataApiPod.overrideWith(nullptr);
        learningCoursesServiceProvider.overrideWith(nullptr);
        activeCoursesProvider.overrideWith(nullptr);
        RepositoryTest::TearDown();
    }

    std::vector<LearningCourse> stored() { return db().collection<LearningCourse>().findAll(); }
    // Counts by method alone, whatever the path, so a GET of the list and a GET of a single course
    // add up.
    std::size_t requests(const std::string& method) {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == method ? 1 : 0;
        return n;
    }

    FakeBackend backend;
    std::shared_ptr<FakeIdTokenSource> identity;
};

// The POST is refused with 409, the push then fetches the list, finds the course of the same
// language pair and takes over its id r1 and its voice. The row ends as synced, and the single
// POST shows that the create was not tried again.
TEST_F(LearningCoursesServiceTest, DuplicateRefusalLinksTheExistingCourseWithoutASecondCreate) {
    storeCourse("en-US_es-ES", "u1", LearningCourseSyncStatus::pendingCreate);
    backend.script("POST", kBase, ScriptedAnswer::errorBody(409, "conflict", "exists"));
    backend.script("GET", kBase, ScriptedAnswer::json(courseList({apiCourse("r1", "en-US", "es-ES", "2020-01-01T00:00:00Z")})));

    run(learningCoursesServiceProvider().pushToServer());

    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].remoteId, "r1");
    EXPECT_EQ(all[0].syncStatus, LearningCourseSyncStatus::synced);
    EXPECT_EQ(all[0].learningVoiceName, "voice-l");
    EXPECT_EQ(requests("POST"), 1u);
    EXPECT_TRUE(logText().contains("Linked existing course: r1"));
}

// An empty answer is not read as "everything was deleted": both rows stay live and the mismatch is
// only logged. The log counts 1 local course and not 2, because the pending one was never on the
// server and its absence there means nothing.
TEST_F(LearningCoursesServiceTest, AnEmptyPullRemovesNothing) {
    storeCourse("en-US_es-ES", "u1", LearningCourseSyncStatus::synced, "r9");
    storeCourse("de_fr-FR", "u1", LearningCourseSyncStatus::pendingCreate);
    backend.script("GET", kBase, ScriptedAnswer::json(courseList({})));

    run(learningCoursesServiceProvider().pullFromServer());

    for (const auto& c : stored()) EXPECT_FALSE(c.deletedAt.has_value()) << c.toString().toStdString();
    EXPECT_TRUE(logText().contains("Server returned 0 courses but we have 1 local synced courses"));
}

// Absence from a non-empty list deletes a synced course, since the server once had it. A course
// still waiting for its creation cannot be on the list yet and must survive.
TEST_F(LearningCoursesServiceTest, APullTombstonesSyncedCoursesTheServerLacksButNeverPendingOnes) {
    storeCourse("en-US_es-ES", "u1", LearningCourseSyncStatus::synced, "gone");
    storeCourse("de_fr-FR", "u1", LearningCourseSyncStatus::pendingCreate);
    // A deleted server course without a local one creates nothing.
    backend.script("GET", kBase,
                   ScriptedAnswer::json(courseList({apiCourse("old", "it", "en-US", "2020-01-01T00:00:00Z", true),
                                                    apiCourse("r5", "ja", "en-US", "2020-01-01T00:00:00Z")})));

    run(learningCoursesServiceProvider().pullFromServer());

    const auto all = stored();
    // The two local rows plus the new "r5" make three; the deleted "old" adds none.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].deletedAt.has_value());
    // The tombstone is synced and not pendingDelete: the server already lacks the course, so there
    // is no deletion left to send.
    EXPECT_EQ(all[0].syncStatus, LearningCourseSyncStatus::synced);
    EXPECT_FALSE(all[1].deletedAt.has_value());
    EXPECT_EQ(all[1].syncStatus, LearningCourseSyncStatus::pendingCreate);
    EXPECT_EQ(all[2].remoteId, "r5");
    EXPECT_EQ(all[2].normalizedLanguagePair, "ja_en-US");
}

// The course has no remote id, so the server has nothing to delete. The push drops the pending
// create and marks the tombstone synced, without sending a create followed by a delete.
TEST_F(LearningCoursesServiceTest, ACourseDeletedBeforeItReachedTheServerSettlesWithoutARequest) {
    auto c = storeCourse("en-US_es-ES", "u1", LearningCourseSyncStatus::pendingCreate);
    run(LearningCoursesRepository().markAsDeleted(c));

    run(learningCoursesServiceProvider().pushToServer());

    const auto all = stored();
    EXPECT_EQ(all[0].syncStatus, LearningCourseSyncStatus::synced);
    EXPECT_TRUE(all[0].deletedAt.has_value());
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(LearningCoursesServiceTest, ANewCourseOfADeletedKeyKeepsTheUnsentDeletionWhichIsSentFirst) {
    // Deleted while offline: the deletion of "r1" has not reached the server.
    const auto old = storeCourse("en-US_es-ES", "u1", LearningCourseSyncStatus::synced, "r1");
    // A word linked to the old course makes a lost or rewritten row visible: the link has to point
    // to the old id even after a new course of the same language pair exists.
    WordIsar kept = WordIsar::create("u1");
    db().writeTxn([&] {
        db().collection<WordIsar>().put(kept);
        db().collection<WordIsar>().setLink(kept.id, "course", old.id);
    });
    run(LearningCoursesRepository().markAsDeleted(old));

    const auto fresh = run(LearningCoursesRepository().ensureCourseByCodes("en-US", "es-ES", "u1"));
    // A new id shows that the deleted row was not revived. The old row has to stay because it
    // alone carries the remote id "r1" that the deletion needs.
    EXPECT_NE(fresh.id, old.id);
    const auto tombstone = db().collection<LearningCourse>().get(old.id);
    ASSERT_TRUE(tombstone);  // neither replaced by the new course of its key nor unlinked
    EXPECT_EQ(tombstone->syncStatus, LearningCourseSyncStatus::pendingDelete);
    EXPECT_EQ(tombstone->remoteId, "r1");
    EXPECT_EQ(db().collection<WordIsar>().linkedId(kept.id, "course"), old.id);
    // A live course of the key is still replaced by a new one.
    EXPECT_EQ(run(LearningCoursesRepository().ensureCourseByCodes("en-US", "es-ES", "u1")).id, fresh.id);

    // Creating the new course on the server sends the deletion first; the push after it
    // does not send it again.
    backend.script("DELETE", kBase + "/r1", ScriptedAnswer::empty(204));
    backend.script("POST", kBase, ScriptedAnswer::json(apiCourse("r2", "en-US", "es-ES", "2030-01-01T00:00:00Z")));
    // The backend still holds r1 for this language pair, so the pending deletion must go out
    // before the create. Once sent, the tombstone is synced and the push that follows finds
    // nothing to do.
    const auto synced = run(learningCoursesServiceProvider().ensureSynced(fresh));
    run(learningCoursesServiceProvider().pushToServer());

    std::vector<std::string> calls;
    for (const auto& r : backend.requests()) calls.push_back(r.method + " " + r.path);
    // Comparing the whole list checks the order and also that the second push added no third
    // request.
    EXPECT_EQ(calls, (std::vector<std::string>{"DELETE " + kBase + "/r1", "POST " + kBase}));
    EXPECT_EQ(synced.remoteId, "r2");
    EXPECT_EQ(db().collection<LearningCourse>().get(old.id)->syncStatus, LearningCourseSyncStatus::synced);
}

TEST_F(LearningCoursesServiceTest, ACourseNeverStoredIsStoredOnceAndRefreshedAfterItsCreation) {
    // The current course of a user who has none yet is built from the default pair and
    // never stored; the voice choice refreshes it for both of its tabs at once.
    const LearningCourse unstored = LearningCourse::fromCodes(QStringLiteral("en-US"), QStringLiteral("es-ES"), QStringLiteral("u1"));
    // The unsaved id marks a course without a row of its own, so the service must store it before
    // it can be synced.
    ASSERT_EQ(unstored.id, kUnsavedRecordId);
    // The first create succeeds and a second one would get the 409, which can be settled through
    // the course list scripted below. The expected end state is thus the same whether one or both
    // refreshes reach the create.
    backend.script("POST", kBase,
                   {ScriptedAnswer::json(apiCourse("r1", "en-US", "es-ES", "2030-01-01T00:00:00Z"), 201),
                    ScriptedAnswer::errorBody(409, "conflict", "exists")});
    backend.script("GET", kBase, ScriptedAnswer::json(courseList({apiCourse("r1", "en-US", "es-ES", "2030-01-01T00:00:00Z")})));
    backend.script("GET", kBase + "/r1", ScriptedAnswer::json(apiCourse("r1", "en-US", "es-ES", "2030-01-01T00:00:00Z")));

    // Both refreshes are started before either is waited for, so they overlap. Each gets its own
    // copy of a course without a row, and handling them separately could leave two rows for one
    // language pair.
    auto first = learningCoursesServiceProvider().refreshFromServer(unstored);
    auto second = learningCoursesServiceProvider().refreshFromServer(unstored);
    const LearningCourse a = run(std::move(first));
    const LearningCourse b = run(std::move(second));
    EXPECT_EQ(a.remoteId, "r1");
    EXPECT_EQ(b.remoteId, "r1");
    EXPECT_EQ(a.learningVoiceName, "voice-l");
    const auto all = stored();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, a.id);
    EXPECT_EQ(all[0].remoteId, "r1");
    EXPECT_EQ(all[0].syncStatus, LearningCourseSyncStatus::synced);
}

// The server's copy replaces the local one only if its updated_at is later. With equal times, as
// in the second case, the local data stays.
TEST_F(LearningCoursesServiceTest, TheServerWinsOnlyWhenStrictlyNewer) {
    struct Case {
        const char* serverUpdatedAt;
        bool serverWins;
    };
    // The local courses were changed at the manual clock's time, 2023-11-14T22:13:20Z.
    const Case cases[] = {
        {"2030-01-01T00:00:00Z", true},
        {"2023-11-14T22:13:20Z", false},
        {"2020-01-01T00:00:00Z", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has its own user and remote id (u1 with r1, u2 with r2, u3 with r3), so rows
        // of earlier cases play no part in a later pull.
        const std::string remoteId = "r" + std::to_string(++n);
        auto local = storeCourse(QStringLiteral("en-US_es-ES"), QStringLiteral("u%1").arg(n),
                                 LearningCourseSyncStatus::synced, QString::fromStdString(remoteId));
        currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u%1").arg(n), .idTokens = identity});
        backend.script("GET", kBase,
                       ScriptedAnswer::json(courseList({apiCourse(remoteId, "en-US", "es-ES", c.serverUpdatedAt, false,
                                                                  "{\"x\":1}")})));
        run(learningCoursesServiceProvider().pullFromServer());
        const auto after = *db().collection<LearningCourse>().get(local.id);
        // The stored course does not have these preferences, so finding them means that the
        // server's copy was taken.
        EXPECT_EQ(after.preferencesJson == "{\"x\":1}", c.serverWins) << c.serverUpdatedAt;
        EXPECT_FALSE(after.deletedAt.has_value());
    }
}

TEST_F(LearningCoursesServiceTest, WithoutAUserOperationsFailWithTheAuthenticationError) {
    currentUserPod().signOut();
    try {
        run(learningCoursesServiceProvider().ensureCourseByCodes("en-US", "es-ES"));
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking the error.
        ADD_FAILURE() << "no failure";
    } catch (const LearningCoursesAuthError& e) {
        EXPECT_EQ(e.detail(), "User must be authenticated to access learning courses");
    }
    // The two-way sync never fails.
    run(learningCoursesServiceProvider().syncCourses());
    EXPECT_TRUE(logText().contains("Failed to sync courses"));
}

TEST_F(LearningCoursesServiceTest, EnsureCourseByCodesCreatesOnceAndRepairsTheKeyCase) {
    LearningCoursesRepository repo;
    const auto a = run(repo.ensureCourseByCodes("en-US", "es-ES", "u1"));
    const auto b = run(repo.ensureCourseByCodes("en-US", "es-ES", "u1"));
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.syncStatus, LearningCourseSyncStatus::pendingCreate);

    auto odd = storeCourse("de_fr-FR", "u1", LearningCourseSyncStatus::synced);
    // Writes a row whose key and language code differ from the normal form only in letter case.
    // The lookup must still find it and put the normal form back in place.
    odd.normalizedLanguagePair = "DE_FR-fr";
    odd.learningLanguageCode = "DE";
    const Instant before = odd.updatedAt;
    db().writeTxn([&] { db().collection<LearningCourse>().put(odd); });
    // Moves the clock on so that a repair that set updatedAt to the current time would show up as
    // a difference of 60 seconds.
    clock->advanceSeconds(60);
    const auto found = run(repo.findByCodes("de", "fr-FR", "u1"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, odd.id);
    const auto repaired = *db().collection<LearningCourse>().get(odd.id);
    EXPECT_EQ(repaired.normalizedLanguagePair, "de_fr-FR");
    EXPECT_EQ(repaired.learningLanguageCode, "de");
    // The repair does not count as a user's change. With updatedAt moved, the local row could beat
    // a newer server copy, and with a pending status it would be sent for nothing.
    EXPECT_EQ(repaired.updatedAt, before);
    EXPECT_EQ(repaired.syncStatus, LearningCourseSyncStatus::synced);
}

TEST_F(LearningCoursesServiceTest, ActiveCoursesFollowTheUserAndTheStoredCourses) {
    storeCourse("en-US_es-ES", "u1");
    storeCourse("de_fr-FR", "u2");
    auto& active = activeCoursesProvider();
    // The first load arrives through the event loop and has to be waited for. The later changes to
    // the stored courses are checked without a wait, so the list must have followed by the time
    // those calls return.
    ASSERT_TRUE(waitUntil([&] { return active.courses().size() == 1; }));
    EXPECT_EQ(active.courses()[0].normalizedLanguagePair, "en-US_es-ES");

    auto added = storeCourse("ja_en-US", "u1");
    EXPECT_EQ(active.courses().size(), 2u);
    run(LearningCoursesRepository().markAsDeleted(added));
    // The row still exists as a tombstone; the active list leaves it out.
    EXPECT_EQ(active.courses().size(), 1u);

    currentUserPod().signOut();
    EXPECT_TRUE(active.courses().empty());
    currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u2"), .idTokens = identity});
    // Another user means a new load, so this waits again. Signing out needs no wait, as the list
    // is emptied at once.
    ASSERT_TRUE(waitUntil([&] { return active.courses().size() == 1; }));
    EXPECT_EQ(active.courses()[0].normalizedLanguagePair, "de_fr-FR");
}

}  // namespace
}  // namespace tavirol::test
