// The course readings of the result flow over a real database file: the first study day
// from the lessons' starts alone agrees with the count over the fully read lessons.
#include "features/flashcards_learning_result/course_lessons_reader.h"
#include "main/isar_collections.h"
#include "services/isar/isar.h"
#include "services/isar/isar_service.h"
#include "support/temp_dir_fixture.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

class CourseLessonsReaderTest : public test::TempDirTest {};

struct Lesson {
    int daysAgo;
    QTime at;
    std::optional<std::int64_t> offsetMinutes;
    bool answered = true;
    const char* user = "u1";
    bool otherCourse = false;
};

TEST_F(CourseLessonsReaderTest, FirstStudyDayFromStartsAlone) {
    test::ScopedTimeZone zone("Asia/Kathmandu");
    const QDate today(2026, 6, 17);
    const Instant now = Instant::fromDateTime(QDateTime(today, QTime(12, 0)));
    struct Case {
        const char* name;
        std::vector<Lesson> lessons;
        bool first;
    };
    const Case cases[] = {
        {"no lessons", {}, true},
        {"two lessons today", {{0, QTime(8, 0), {}}, {0, QTime(9, 0), {}}}, true},
        {"today and yesterday", {{0, QTime(8, 0), {}}, {1, QTime(9, 0), {}}}, false},
        {"yesterday without answers", {{0, QTime(8, 0), {}}, {1, QTime(9, 0), {}, false}}, true},
        {"yesterday of another user", {{0, QTime(8, 0), {}}, {1, QTime(9, 0), {}, true, "u2"}}, true},
        {"yesterday of another course", {{0, QTime(8, 0), {}}, {1, QTime(9, 0), {}, true, "u1", true}}, true},
        {"tomorrow does not count", {{0, QTime(8, 0), {}}, {-1, QTime(9, 0), {}}}, true},
        // 00:30 here (UTC+5:45) is 23:15 of the day before at a stored clock of UTC+4:30.
        {"its own clock puts it on yesterday", {{0, QTime(8, 0), {}}, {0, QTime(0, 30), 270}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString folder = path(QStringLiteral("db%1").arg(n++));
        QDir().mkpath(folder);
        std::int64_t courseId = 0;
        {
            auto db = isar::Isar::open({.directory = folder, .name = IsarService::instanceName(), .schemas = isarCollections()});
            db->writeTxn([&] {
                auto courses = db->collection<LearningCourse>();
                LearningCourse german = LearningCourse::create("en", "en-de", "de", "u1");
                LearningCourse french = LearningCourse::create("en", "en-fr", "fr", "u1");
                courseId = courses.put(german);
                const std::int64_t otherId = courses.put(french);
                auto sessions = db->collection<FlashcardsSession>();
                for (const Lesson& l : c.lessons) {
                    FlashcardsSession s;
                    s.userId = QString::fromLatin1(l.user);
                    s.sessionStartedAt = Instant::fromDateTime(QDateTime(today.addDays(-l.daysAgo), l.at));
                    s.sessionUpdatedAt = s.sessionStartedAt;
                    s.timeZoneOffsetMinutes = l.offsetMinutes;
                    if (l.answered) s.wordStats.push_back(WordFlashcardsSessionStats{.wordIsarId = 1});
                    const std::int64_t id = sessions.put(s);
                    sessions.setLink(id, "course", l.otherCourse ? otherId : courseId);
                }
            });
        }
        const CourseLessonsQuery q{folder, IsarService::instanceName(), courseId, QStringLiteral("u1"), now};
        EXPECT_EQ(CourseLessonsReader::readIsFirstStudyDay(q), c.first) << c.name;
        EXPECT_EQ(LearningStatsCalculations::isFirstStudyDay(CourseLessonsReader::read(q)), c.first) << c.name;
    }
}

}  // namespace
}  // namespace tavirol
