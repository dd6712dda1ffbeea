// The course sync of the application against the development backend itself: the backend
// started on a free loopback port, the application's database on the test's own folder.
#include "api/user_data/user_data_api.h"
#include "dev_backend/dev_backend_process.h"
#include "repository_test_base.h"
#include "shared/services/learning_courses_service.h"

namespace tavirol::test {
namespace {

class LearningCoursesServiceDevBackendTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        bindFakeClientSources();
        const QString keyFile = path("support/identity_token.key");
        // The key is loaded or created before the launch, and the backend gets the same file, so
        // the tokens signed with it below match the key the backend was given.
        const QByteArray key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        backend = std::make_unique<QProcess>();
        QString port;
        // Port 0 lets the system pick a free port. The launcher hands the chosen one back through
        // port, and the base URL below is built from it.
        launchDevBackend(*backend, {"--port", "0", "--data", path("backend"), "--key", keyFile}, &port);
        // A fatal assertion inside the helper leaves only the helper, so SetUp has to stop by
        // itself and not go on with a port it never received.
        if (HasFatalFailure()) return;
        publicApiServicePod.overrideWith(std::make_shared<PublicApiService>(QStringLiteral("http://127.0.0.1:") + port,
                                                                            HttpTimeouts{5000, 5000, 15000}));
        currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u1"),
                                             .idTokens = std::make_shared<SignedTokenSource>(key, QStringLiteral("u1"))});
    }
    void TearDown() override {
        // The clients go first, so that their open connections do not hold the backend's stop.
        publicApiServicePod.overrideWith(nullptr);
        userDataApiPod.overrideWith(nullptr);
        learningCoursesServiceProvider.overrideWith(nullptr);
        if (backend) {
            // The backend is asked to stop and gets five seconds before it is killed. The pointer
            // is still null if SetUp ended before creating the process.
            backend->terminate();
            if (!backend->waitForFinished(5000)) backend->kill();
        }
        RepositoryTest::TearDown();
    }

    std::unique_ptr<QProcess> backend;
};

// Checks both ends of one push. The local row must become synced and take a remote id, and the
// list then fetched from the backend must hold one course with that same id and with both tags
// unshortened, region included.
TEST_F(LearningCoursesServiceDevBackendTest, ACourseOfTheAppsLanguageTagsReachesTheBackend) {
    storeCourse("en-US_es-ES", "u1", LearningCourseSyncStatus::pendingCreate);
    run(learningCoursesServiceProvider().pushToServer());

    const auto local = db().collection<LearningCourse>().findAll();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].syncStatus, LearningCourseSyncStatus::synced);
    ASSERT_TRUE(local[0].remoteId);
    const auto remote = run(userDataApiPod().getUserCourses()).courses;
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].id, *local[0].remoteId);
    EXPECT_EQ(remote[0].learningLanguageCode, "en-US");
    EXPECT_EQ(remote[0].translationLanguageCode, "es-ES");
}

}  // namespace
}  // namespace tavirol::test
