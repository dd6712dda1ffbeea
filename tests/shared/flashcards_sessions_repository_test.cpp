/*
 * Checks how lessons are saved, linked to a course and queried by day, by course and by user.
 * Sessions are built in memory by one helper and stored through the repository, while some tests
 * go straight to the collections to read a link or change a row. The day queries depend on the
 * local time zone, so one test sets its own.
 */
#include "repository_test_base.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/repositories/recordings_repository.h"
#include "support/time_zone.h"

namespace tavirol::test {
namespace {

using FlashcardsSessionsRepositoryTest = RepositoryTest;

// Start and update time are the same instant, and no course is set; a test that needs a certain
// course sets s.course before saving.
FlashcardsSession session(const QString& user, const QString& pair, Instant startedAt) {
    FlashcardsSession s = FlashcardsSession::create(pair);
    s.userId = user;
    s.sessionStartedAt = startedAt;
    s.sessionUpdatedAt = startedAt;
    return s;
}

TEST_F(FlashcardsSessionsRepositoryTest, SavingLinksAPendingCourseOfTheOwnerAndKeepsTheStoredSyncId) {
    FlashcardsSessionsRepository repo;
    const auto foreign = storeCourse("en-US_es-ES", "u2");
    FlashcardsSession s = session("u1", "en_es", clock->now());
    s.course = foreign;
    const auto id = run(repo.save(s));
    const auto linked = db().collection<FlashcardsSession>().loadLink<LearningCourse>(id, "course");
    ASSERT_TRUE(linked.has_value());
    // The course given belongs to u2, so the save does not link it: the lesson ends up with a
    // course of u1 that still waits to be created.
    EXPECT_EQ(linked->userId, "u1");
    EXPECT_EQ(linked->syncStatus, LearningCourseSyncStatus::pendingCreate);

    auto stored = *db().collection<FlashcardsSession>().get(id);
    EXPECT_EQ(stored.syncPending, true);
    stored.syncId = "lesson-sync";
    db().writeTxn([&] { db().collection<FlashcardsSession>().put(stored); });
    FlashcardsSession older = stored;
    // Stands for a copy read before the sync id was stored. Saving it must not wipe "lesson-sync".
    older.syncId.reset();
    run(repo.save(older));
    EXPECT_EQ(db().collection<FlashcardsSession>().get(id)->syncId, "lesson-sync");
    EXPECT_EQ(db().collection<LearningCourse>().count(), 2);
}

TEST_F(FlashcardsSessionsRepositoryTest, DayQueriesIncludeBothEndsAndDeletedCoursesHideTheirLessons) {
    FlashcardsSessionsRepository repo;
    auto course = storeCourse("en-US_es-ES", "u1");
    const QDateTime midnight(QDate(2024, 3, 10), QTime(0, 0));
    const Instant start = Instant::fromDateTime(midnight);
    const Instant last = Instant::fromDateTime(midnight.addSecs(86399));
    const Instant nextDay = Instant::fromDateTime(midnight.addDays(1));
    for (Instant t : {start, last, nextDay}) {
        FlashcardsSession s = session("u1", "en-US_es-ES", t);
        s.course = course;
        run(repo.save(s));
    }
    // An hour past midnight is no lesson's start, yet it picks the whole day: start and last come
    // back and nextDay does not.
    const auto day = run(repo.getSessionsForDayAndCourseAndUserId(start.addSeconds(3600), course, "u1"));
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0].sessionStartedAt, last);  // newest first
    EXPECT_EQ(run(repo.getSessionsForCourseAndUserId(course, "u1")).size(), 3u);

    course.deletedAt = clock->now();
    db().writeTxn([&] { db().collection<LearningCourse>().put(course); });
    EXPECT_TRUE(run(repo.getSessionsForCourseAndUserId(course, "u1")).empty());
    // This copy looks undeleted but is never stored, so the empty result shows that the stored row
    // decides.
    LearningCourse live = course;
    live.deletedAt.reset();
    EXPECT_TRUE(run(repo.getSessionsForCourseAndUserId(live, "u1")).empty());

    // The three lessons were only hidden, so their rows are still there to be deleted; the second
    // call finds none left.
    EXPECT_EQ(run(repo.deleteByUserIdAndCourseId("u1", course.id)), 3);
    EXPECT_EQ(run(repo.deleteByUserIdAndCourseId("u1", course.id)), 0);
    EXPECT_EQ(run(RecordingsRepository().deleteByUserIdAndCourseId("u1", course.id)), 0);
}

// 6 April 2024 in Santiago: the clocks go back from 24:00 -03 to 23:00 -04, so the day's last
// hour comes twice. Both lessons at 23:30 are on the 6th, the one at midnight -04 is not,
// whichever local conversion the C library made before.
TEST_F(FlashcardsSessionsRepositoryTest, TheDayQueryKeepsBothLessonsOfARepeatedLastHour) {
    const ScopedTimeZone zone("America/Santiago");
    FlashcardsSessionsRepository repo;
    auto course = storeCourse("en-US_es-ES", "u1");
    // Times are given in UTC because 23:30 local time occurs twice that night and would not name
    // one instant.
    const auto utc = [](int day, int hour, int minute) {
        return Instant::fromDateTime(QDateTime(QDate(2024, 4, day), QTime(hour, minute), QTimeZone::utc()));
    };
    const Instant firstHalfPast = utc(7, 2, 30);   // 23:30 -03
    const Instant secondHalfPast = utc(7, 3, 30);  // 23:30 -04
    const Instant nextMidnight = utc(7, 4, 0);     // 00:00 -04 on the 7th
    const Instant morning = utc(6, 12, 0);         // 09:00 -03
    for (Instant t : {morning, firstHalfPast, secondHalfPast, nextMidnight}) {
        FlashcardsSession s = session("u1", "en-US_es-ES", t);
        s.course = course;
        run(repo.save(s));
    }
    // Makes sure the zone is in effect; in another zone the day's limits would differ and the
    // counts below would prove nothing.
    ASSERT_EQ(secondHalfPast.toLocal().date(), QDate(2024, 4, 6));
    ASSERT_EQ(secondHalfPast.toLocal().time(), QTime(23, 30));
    // A local time turned into an instant in the southern summer (-03) and winter (-04).
    for (const QDate& earlier : {QDate(2024, 1, 15), QDate(2024, 7, 15)}) {
        SCOPED_TRACE(earlier.toString(Qt::ISODate).toStdString());
        (void)QDateTime(earlier, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
        const auto day = run(repo.getSessionsForDayAndCourseAndUserId(secondHalfPast, course, "u1"));
        ASSERT_EQ(day.size(), 3u);
        EXPECT_EQ(day[0].sessionStartedAt, secondHalfPast);  // newest first
        EXPECT_EQ(day[1].sessionStartedAt, firstHalfPast);
        EXPECT_EQ(day[2].sessionStartedAt, morning);
        const auto next = run(repo.getSessionsForDayAndCourseAndUserId(nextMidnight, course, "u1"));
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0].sessionStartedAt, nextMidnight);
    }
}

TEST_F(FlashcardsSessionsRepositoryTest, CountsOverEveryCourse) {
    FlashcardsSessionsRepository repo;
    const std::pair<SessionCompletionStatus, bool> cases[] = {
        {SessionCompletionStatus::completed, true},
        {SessionCompletionStatus::partial, true},
        {SessionCompletionStatus::abandoned, false},
    };
    Instant t = clock->now();
    for (const auto& [status, answered] : cases) {
        FlashcardsSession s = session("u1", "en-US_es-ES", t);
        s.completionStatus = status;
        // One empty entry is enough for a lesson to count as answered; the abandoned one gets
        // none.
        if (answered) s.wordStats.push_back(WordFlashcardsSessionStats{});
        run(repo.save(s));
        t = t.addSeconds(60);
    }
    EXPECT_EQ(run(repo.countFinishedSessions("u1")), 1);
    // The lessons start 0, 60 and 120 seconds after the clock's time. The limit itself is left
    // out, so a limit of 60 counts only the first; t is at 180 by now and counts both answered
    // ones.
    EXPECT_EQ(run(repo.countAnsweredSessionsBefore("u1", clock->now().addSeconds(60))), 1);
    EXPECT_EQ(run(repo.countAnsweredSessionsBefore("u1", t)), 2);
    EXPECT_EQ(run(repo.lastAnsweredAt("u1")), clock->now().addSeconds(60));
    EXPECT_FALSE(run(repo.lastAnsweredAt("u2")).has_value());
}

}  // namespace
}  // namespace tavirol::test
