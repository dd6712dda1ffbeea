// The lesson-record service over the current course: saving and the queries and counts the
// screens ask (today, a last period, all, the latest).
#include "../term_store_test_base.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/flashcards_sessions_service.h"

namespace tavirol::test {
namespace {

class FlashcardsSessionsServiceTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
    }
    void selectCourse() {
        UserPreference p{"u1"};
        p.currentLearningCourseKey = spanish.courseKeyValue();
        run(UserPreferenceRepository().updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        ASSERT_TRUE(profile().currentCourse());
    }
    std::int64_t saveStartedAt(Instant startedAt) {
        FlashcardsSession s = FlashcardsSession::create(spanish.courseKeyValue(), {.course = spanish});
        s.sessionStartedAt = startedAt;
        return run(service().saveSession(s));
    }
    FlashcardsSessionsService& service() { return flashcardsSessionsServicePod(); }
    LearningCourse spanish;
};

TEST_F(FlashcardsSessionsServiceTest, WithoutACurrentCourseEverythingIsEmpty) {
    saveStartedAt(clock->now());
    EXPECT_TRUE(run(service().getSessionsForCurrentCourse()).empty());
    EXPECT_EQ(run(service().getSessionsCountForTodayForCurrentCourse()), 0);
    EXPECT_EQ(run(service().getSessionsCountForLastPeriodForCurrentCourse(7 * Instant::kMicrosPerDay)), 0);
    EXPECT_EQ(run(service().lastSession()), std::nullopt);
}

TEST_F(FlashcardsSessionsServiceTest, CountsAndQueriesFollowTheLocalDays) {
    selectCourse();
    const Instant now = clock->now();
    const Instant midnight = Instant::fromDateTime(QDateTime(now.toLocal().date(), QTime(0, 0)));
    const std::int64_t today = saveStartedAt(midnight.addSeconds(1));
    saveStartedAt(midnight.addDays(-3).addSeconds(60));
    const std::int64_t newest = saveStartedAt(now);

    EXPECT_EQ(run(service().getSessionsCountForTodayForCurrentCourse()), 2);
    // From the start of the day of (now - duration): one day back reaches yesterday only.
    EXPECT_EQ(run(service().getSessionsCountForLastPeriodForCurrentCourse(Instant::kMicrosPerDay)), 2);
    EXPECT_EQ(run(service().getSessionsCountForLastPeriodForCurrentCourse(3 * Instant::kMicrosPerDay)), 3);
    const auto all = run(service().getSessionsForCurrentCourse());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().id, newest);
    const auto last = run(service().lastSession());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, newest);

    // A save of a stored record updates it.
    FlashcardsSession again = *last;
    again.plannedWordsCount = 7;
    EXPECT_EQ(run(service().saveSession(again)), newest);
    EXPECT_EQ(run(service().getSessionsForCurrentCourse()).size(), 3u);
    EXPECT_NE(today, newest);
}

}  // namespace
}  // namespace tavirol::test
