// The course readings of the result flow over a real database file: the first study day
// from the lessons' starts alone, and the week's progress from the lessons of the days it
// looks at, agree with the figures over the fully read lessons.
#include "features/flashcards_learning_result/course_lessons_reader.h"
#include "main/isar_collections.h"
#include "services/isar/isar.h"
#include "services/isar/isar_service.h"
#include "support/temp_dir_fixture.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

struct Lesson {
    int daysAgo;
    QTime at;
    std::optional<std::int64_t> offsetMinutes;
    bool answered = true;
    const char* user = "u1";
    bool otherCourse = false;
    int terms = 1;  // answers for terms 1...terms, every third one new
};

class CourseLessonsReaderTest : public test::TempDirTest {
protected:
    // A database in a folder of its own with the lessons, of the course it returns ("u1"'s
    // German; the other course is French). The i-th of `exactStarts`, when there is one, is
    // the i-th lesson's start instead of its day and time.
    std::int64_t writeLessons(const QString& folder, QDate today, const std::vector<Lesson>& lessons,
                              const std::vector<Instant>& exactStarts = {}) {
        QDir().mkpath(folder);
        std::int64_t courseId = 0;
        auto db = isar::Isar::open({.directory = folder, .name = IsarService::instanceName(), .schemas = isarCollections()});
        db->writeTxn([&] {
            auto courses = db->collection<LearningCourse>();
            LearningCourse german = LearningCourse::create("en", "en-de", "de", "u1");
            LearningCourse french = LearningCourse::create("en", "en-fr", "fr", "u1");
            courseId = courses.put(german);
            const std::int64_t otherId = courses.put(french);
            auto sessions = db->collection<FlashcardsSession>();
            for (std::size_t i = 0; i < lessons.size(); ++i) {
                const Lesson& l = lessons[i];
                FlashcardsSession s;
                s.userId = QString::fromLatin1(l.user);
                s.sessionStartedAt = i < exactStarts.size()
                                         ? exactStarts[i]
                                         : Instant::fromDateTime(QDateTime(today.addDays(-l.daysAgo), l.at));
                s.sessionUpdatedAt = s.sessionStartedAt;
                s.timeZoneOffsetMinutes = l.offsetMinutes;
                for (int t = 1; l.answered && t <= l.terms; ++t) {
                    WordFlashcardsSessionStats e;
                    e.wordIsarId = t;
                    e.isNewWord = t % 3 == 0;
                    e.wasRemembered = t % 2 == 0;
                    e.outcome = e.wasRemembered ? LearningSessionWordOutcome::remember : LearningSessionWordOutcome::dontRemember;
                    s.wordStats.push_back(e);
                }
                const std::int64_t id = sessions.put(s);
                sessions.setLink(id, "course", l.otherCourse ? otherId : courseId);
            }
        });
        return courseId;
    }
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
        const std::int64_t courseId = writeLessons(folder, today, c.lessons);
        const CourseLessonsQuery q{folder, IsarService::instanceName(), courseId, QStringLiteral("u1"), now};
        EXPECT_EQ(CourseLessonsReader::readIsFirstStudyDay(q), c.first) << c.name;
        EXPECT_EQ(LearningStatsCalculations::isFirstStudyDay(CourseLessonsReader::read(q)), c.first) << c.name;
    }
}

void expectSameWeek(const WeekProgress& read, const WeekProgress& full, const char* name) {
    EXPECT_EQ(read.days, full.days) << name;
    EXPECT_EQ(read.previousWeekTotal, full.previousWeekTotal) << name;
    EXPECT_EQ(read.weekRemembered, full.weekRemembered) << name;
    EXPECT_EQ(read.dailyWordsGoal, full.dailyWordsGoal) << name;
    EXPECT_EQ(read.record, full.record) << name;
}

TEST_F(CourseLessonsReaderTest, WeekProgressFromTheDaysItLooksAt) {
    test::ScopedTimeZone zone("Asia/Kathmandu");
    const QDate today(2026, 6, 17);
    const Instant now = Instant::fromDateTime(QDateTime(today, QTime(12, 0)));
    // Without a goal the figures look back 13 days, with one 83 (the record's 11 weeks: with
    // a goal of 3 the record is the three goal days of the oldest).
    struct Case {
        const char* name;
        std::vector<Lesson> lessons;
        int shownDays;
        std::int64_t recordWithGoal = 0;
    };
    const Case cases[] = {
        {"no lessons", {}, 1},
        {"today only", {{0, QTime(8, 0), {}, true, "u1", false, 5}, {0, QTime(9, 0), {}, true, "u1", false, 4}}, 1},
        {"first day three days ago", {{3, QTime(8, 0), {}, true, "u1", false, 6}, {0, QTime(9, 0), {}}}, 4},
        {"first day long ago, nothing since", {{210, QTime(8, 0), {}, false}, {200, QTime(8, 0), {}, true, "u1", false, 6}}, 7},
        {"first day long ago, then this week",
         {{200, QTime(8, 0), {}, true, "u1", false, 6}, {150, QTime(8, 0), {}, true, "u1", false, 3}, {2, QTime(8, 0), {}}},
         7},
        {"only older lessons unanswered or not the user's",
         {{200, QTime(8, 0), {}, false}, {150, QTime(8, 0), {}, true, "u2"}, {120, QTime(8, 0), {}, true, "u1", true},
          {1, QTime(8, 0), {}, true, "u1", false, 4}},
         2},
        {"the weeks of the record and the week before",
         {{90, QTime(8, 0), {}, true, "u1", false, 9}, {83, QTime(8, 0), {}, true, "u1", false, 9},
          {84, QTime(8, 0), {}, true, "u1", false, 9}, {80, QTime(8, 0), {}, true, "u1", false, 3},
          {78, QTime(8, 0), {}, true, "u1", false, 4}, {40, QTime(8, 0), {}, true, "u1", false, 9},
          {40, QTime(20, 0), {}, true, "u1", false, 12}, {13, QTime(8, 0), {}, true, "u1", false, 2},
          {14, QTime(8, 0), {}, true, "u1", false, 8}, {8, QTime(8, 0), {}, true, "u1", false, 2},
          {7, QTime(8, 0), {}, true, "u1", false, 3}, {6, QTime(8, 0), {}, true, "u1", false, 5},
          {-1, QTime(8, 0), {}, true, "u1", false, 5}},
         7, 3},
        // 00:30 here (UTC+5:45) is 23:15 of the day before at UTC+4:30, and 23:50 here is
        // 02:05 of the next day at UTC+8: both cross the first day read and the edges.
        {"own clocks cross the edges",
         {{83, QTime(0, 30), 270, true, "u1", false, 9}, {84, QTime(23, 50), 480, true, "u1", false, 9},
          {14, QTime(23, 50), 480, true, "u1", false, 6}, {13, QTime(0, 30), 270, true, "u1", false, 4},
          {2, QTime(0, 30), 270, true, "u1", false, 3}, {0, QTime(8, 0), {}}},
         7, 1},
        {"its own clock moves the first day back", {{2, QTime(0, 30), 270, true, "u1", false, 3}, {0, QTime(8, 0), {}}}, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString folder = path(QStringLiteral("week%1").arg(n++));
        const std::int64_t courseId = writeLessons(folder, today, c.lessons);
        const CourseLessonsQuery q{folder, IsarService::instanceName(), courseId, QStringLiteral("u1"), now};
        const auto lessons = CourseLessonsReader::read(q);
        for (const std::optional<std::int64_t> goal : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{3}}) {
            const WeekProgress week = CourseLessonsReader::readWeekProgress(q, goal);
            expectSameWeek(week, LearningStatsCalculations::weekProgress(goal, now, lessons), c.name);
            EXPECT_EQ(week.days.size(), std::size_t(c.shownDays)) << c.name;
            if (goal) {
                EXPECT_EQ(week.record, c.recordWithGoal) << c.name;
            }
        }
    }
}

// 6 April 2024 in Santiago: the clocks go back from 24:00 -03 to 23:00 -04, so the day's last
// hour comes twice. Read at 23:45 -04, a lesson at 23:30 -04 is today's, whichever local
// conversion the C library made before (today's end once fell an hour early, at 23:59:59 -03).
TEST_F(CourseLessonsReaderTest, ALessonInTheRepeatedLastHourIsToday) {
    test::ScopedTimeZone zone("America/Santiago");
    const QDate today(2024, 4, 6);
    const auto utc = [](int hour, int minute) {
        return Instant::fromDateTime(QDateTime(QDate(2024, 4, 7), QTime(hour, minute), QTimeZone::utc()));
    };
    const Instant now = utc(3, 45);
    const Lesson lesson{0, QTime(23, 30), {}, true, "u1", false, 3};
    const QString folder = path(QStringLiteral("repeated"));
    const std::int64_t courseId = writeLessons(folder, today, {lesson}, {utc(3, 30)});
    const CourseLessonsQuery q{folder, IsarService::instanceName(), courseId, QStringLiteral("u1"), now};
    // A local time turned into an instant in the southern summer (-03) and winter (-04).
    for (const QDate& earlier : {QDate(2024, 1, 15), QDate(2024, 7, 15)}) {
        SCOPED_TRACE(earlier.toString(Qt::ISODate).toStdString());
        (void)QDateTime(earlier, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
        EXPECT_EQ(CourseLessonsReader::read(q).size(), 1u);
        const WeekProgress week = CourseLessonsReader::readWeekProgress(q, std::nullopt);
        ASSERT_EQ(week.days.size(), 1u);
        EXPECT_EQ(week.days.back().date.date(), today);
        EXPECT_EQ(week.days.back().total(), 3);
    }
}

}  // namespace
}  // namespace tavirol
