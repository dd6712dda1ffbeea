// The lessons a re-plan reads from the database: the answered ones started before the end
// of today, with their offsets, and the last of them whole.
#include "shared/services/reminders/reminder_lessons.h"

#include "shared/repository_test_base.h"
#include "shared/repositories/flashcards_sessions_repository.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Checks which stored lessons `readReminderLessons` gives back for one user, one course and one
// moment. The test stores lessons that differ in age, answer count, offset and owner, links them
// to the course in a single write transaction, then reads them back through the function. A second
// read with a default-built course shows the empty result.
class ReminderLessonsTest : public RepositoryTest {};

TEST_F(ReminderLessonsTest, ReadsAnsweredStartsAndTheLastLessonWhole) {
    const LearningCourse course = storeCourse(QStringLiteral("en-US_es-ES"), QStringLiteral("user"));
    const Instant now = clock->now();
    const auto lesson = [&](std::int64_t minutesAgo, int answers, std::optional<std::int64_t> offset) {
        FlashcardsSession s = FlashcardsSession::create(QStringLiteral("en-US_es-ES"));
        s.userId = QStringLiteral("user");
        s.sessionStartedAt = now.addMinutes(-minutesAgo);
        s.timeZoneOffsetMinutes = offset;
        for (int a = 0; a < answers; ++a) s.wordStats.push_back({.wordIsarId = 10 + a});
        return s;
    };
    // Two of these may come back: 3000 and 60 minutes ago. The third has no answers, and the
    // fourth has a negative age, so it starts three days ahead of `now`.
    std::vector<FlashcardsSession> lessons{lesson(3000, 2, 120), lesson(60, 3, std::nullopt), lesson(30, 0, 0),
                                           lesson(-3 * 24 * 60, 1, 0)};
    FlashcardsSession other = lesson(10, 4, 0);
    other.userId = QStringLiteral("someone else");
    lessons.push_back(other);
    db().writeTxn([&] {
        auto collection = db().collection<FlashcardsSession>();
        collection.putAll(lessons);
        for (const auto& s : lessons) collection.setLink(s.id, "course", course.id);
    });

    const ReminderLessons read = run(readReminderLessons(course, QStringLiteral("user"), now));
    ASSERT_EQ(read.answered.size(), 2u);
    EXPECT_EQ(read.answered[0].start, now.addMinutes(-60));
    // Newest comes first, so the older lesson is second. Its offset of 120 minutes is returned in
    // seconds, 120 * 60 = 7200.
    EXPECT_EQ(read.answered[1], (StreakSession{7200, now.addMinutes(-3000)}));
    ASSERT_TRUE(read.last);
    // Three answers identify the lesson of 60 minutes ago; the one 30 minutes ago is later but has
    // none.
    EXPECT_EQ(read.last->wordStats.size(), 3u);

    const ReminderLessons none = run(readReminderLessons(LearningCourse{}, QStringLiteral("user"), now));
    EXPECT_TRUE(none.answered.empty());
    EXPECT_FALSE(none.last);
}

}  // namespace
}  // namespace tavirol::test
