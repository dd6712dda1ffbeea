// The words per day followed from the stored lessons of the current course: at once, after
// a new lesson, and empty without a course.
#include "features/streak_calendar/words_by_day.h"

#include "../../shared/term_store_test_base.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/flashcards_sessions_service.h"

namespace tavirol::test {
namespace {

class WordsByDaySourceTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        spanish = storeCourse("en-US_es-ES", "u1");
    }
    // The preference is stored before the user change, so that the profile finds the course key
    // when it takes the user in. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void selectCourse() {
        UserPreference p{"u1"};
        p.currentLearningCourseKey = spanish.courseKeyValue();
        run(UserPreferenceRepository().updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        ASSERT_TRUE(profile().currentCourse());
    }
    // Noon keeps a lesson well inside its day.
    void saveLesson(std::int64_t day, std::vector<std::int64_t> terms) {
        FlashcardsSession s = FlashcardsSession::create(spanish.courseKeyValue(), {.course = spanish});
        s.userId = "u1";
        s.sessionStartedAt =
            Instant::fromDateTime(QDateTime(StreakStatsCalculationsService::calendarDateOfDay(day), QTime(12, 0)));
        for (auto t : terms) s.wordStats.push_back(WordFlashcardsSessionStats{.wordIsarId = t});
        run(flashcardsSessionsServicePod().saveSession(s));
    }
    LearningCourse spanish;
};

TEST_F(WordsByDaySourceTest, FollowsTheLessonsOfTheCurrentCourse) {
    const std::int64_t day = StreakStatsCalculationsService::today(clock->now());
    QObject subscriber;
    std::vector<WordsByDay> seen;
    // The first result arrives inside listen(), so it can be checked without waiting.
    wordsByDayPod().listen(&subscriber, [&](WordsByDay w) { seen.push_back(std::move(w)); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty()) << "no course yet";

    signInUser(QStringLiteral("u1"));
    // Saved while no course is chosen: the first words to arrive must then come from stored
    // lessons. Term 2 appears twice and counts once, which gives 2.
    saveLesson(day - 1, {1, 2, 2});
    selectCourse();
    ASSERT_TRUE(waitUntil([&] { return !seen.back().empty(); }));
    EXPECT_EQ(seen.back(), (WordsByDay{{day - 1, 2}}));

    saveLesson(day, {3});
    // Term 3 returns the same day, so the two lessons make 2 words, 3 and 4, and not 3.
    saveLesson(day, {3, 4});
    ASSERT_TRUE(waitUntil([&] { return seen.back().size() == 2; }));
    EXPECT_EQ(seen.back(), (WordsByDay{{day - 1, 2}, {day, 2}}));
}

}  // namespace
}  // namespace tavirol::test
