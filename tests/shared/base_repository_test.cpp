/*
 * Checks what repositories do alike, mostly through the course repository: listening by id,
 * saving, reading and deleting. Courses are put in with storeCourse, and run gives the result of a
 * repository call, so the checks can follow it directly. The last fixture turns off openDatabase,
 * so its test calls init itself and sees the failure reach the repositories.
 */
#include "repository_test_base.h"
#include "shared/repositories/learning_courses_repository.h"
#include "shared/repositories/user_preference_repository.h"

#include <QObject>

namespace tavirol::test {
namespace {

using BaseRepositoryTest = RepositoryTest;

TEST_F(BaseRepositoryTest, ListenByIdEmitsNoneFirstThenTheStoredRecordThenNoneWhenDeleted) {
    LearningCoursesRepository repo;
    std::vector<std::optional<LearningCourse>> seen;
    QObject context;
    // The id the next course will get.
    const std::int64_t id = 1;
    run(repo.listenById(id, &context, [&](std::optional<LearningCourse> c) { seen.push_back(std::move(c)); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].has_value());

    const auto course = storeCourse("en-US_es-ES", "u1");
    // The listener was registered for id 1 before the row existed; with another id here, the later
    // checks would watch the wrong record.
    ASSERT_EQ(course.id, id);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen[1].has_value());
    EXPECT_EQ(seen[1]->normalizedLanguagePair, "en-US_es-ES");

    EXPECT_EQ(run(repo.deleteList({id})), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].has_value());
}

TEST_F(BaseRepositoryTest, GenericOperationsOnEmptyAndMissingInput) {
    LearningCoursesRepository repo;
    EXPECT_EQ(run(repo.deleteList({})), 0);
    EXPECT_EQ(run(repo.deleteList({42})), 0);
    EXPECT_TRUE(run(repo.saveList({})).empty());
    EXPECT_FALSE(run(repo.getById(42)).has_value());

    // getAll gives every user's courses, soft-deleted ones too.
    storeCourse("en-US_es-ES", "u1");
    auto other = storeCourse("de_fr-FR", "u2");
    other.deletedAt = clock->now();
    run(repo.save(other));
    EXPECT_EQ(run(repo.getAll()).size(), 2u);
}

TEST_F(BaseRepositoryTest, SaveOfAnOlderCopyReplacesTheWholeRow) {
    LearningCoursesRepository repo;
    const auto stored = storeCourse("en-US_es-ES", "u1");
    auto changedElsewhere = stored;
    changedElsewhere.preferencesJson = "{\"a\":1}";
    run(repo.save(changedElsewhere));
    // Both copies have the same id, so this save puts the preferences back from {"a":1} to {}; no
    // field is merged.
    run(repo.save(stored));
    EXPECT_EQ(run(repo.getById(stored.id))->preferencesJson, "{}");
}

class BaseRepositoryFailedOpenTest : public RepositoryTest {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp runs, which would otherwise open the database.
        openDatabase = false;
        RepositoryTest::SetUp();
    }
};

TEST_F(BaseRepositoryFailedOpenTest, RepositoriesGetTheOpenErrorInsteadOfWaiting) {
    // The database folder's place is taken by a file, so the opening fails.
    QFile blocker(path("docs/isar"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(run(service->init()), isar::IsarError);
    UserPreferenceRepository repo;
    EXPECT_THROW(run(repo.getUserPreferences("u1")), isar::IsarError);
    EXPECT_THROW(run(repo.getAll()), isar::IsarError);
}

}  // namespace
}  // namespace tavirol::test
