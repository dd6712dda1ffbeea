#include "features/flashcards_learning_result/course_lessons_reader.h"

#include "base/time/clock.h"
#include "main/isar_collections.h"
#include "services/isar/isar_service.h"
#include "shared/extensions/date_time_x.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/streak_stats_calculations_service.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"

#include <QCoroFuture>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace tavirol {

std::optional<CourseLessonsQuery> CourseLessonsQuery::current() {
    const std::optional<LearningCourse> course = profileServicePod().currentCourse();
    if (!course || course->id == isar::kAutoIncrement || course->deletedAt) return std::nullopt;
    IsarService& isarService = isarServicePod();
    if (!isarService.published()) return std::nullopt;
    return CourseLessonsQuery{isarService.databaseFolder(), IsarService::instanceName(), course->id,
                              FlashcardsSessionsService::queryUserId(), clockPod().now()};
}

namespace CourseLessonsReader {

namespace {

std::shared_ptr<isar::Isar> openReadOnly(const CourseLessonsQuery& q) {
    return isar::Isar::open({.directory = q.folder,
                             .name = q.name,
                             .schemas = isarCollections(),
                             .maxSizeMiB = IsarService::kMaxSizeMiB,
                             .readOnly = true});
}

// The day of the lesson at its own clock (the stored offset, else the device zone's at its
// start), as LearningStatsCalculations counts it for a fully read lesson.
std::int64_t dayOf(const LessonStartRow& row, const QTimeZone& deviceZone) {
    const std::int64_t offsetSeconds =
        row.offsetMinutes ? *row.offsetMinutes * 60
                          : deviceZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(row.start.millis(), QTimeZone::utc()));
    return StreakStatsCalculationsService::dayOf(row.start, offsetSeconds);
}

isar::Condition courseLessonsOf(const CourseLessonsQuery& q) {
    using isar::Condition;
    return FlashcardsSessionQuery::userIdEqualTo(q.userId) &&
           Condition::link("course", LearningCourseQuery::idEqualTo(q.courseId) && LearningCourseQuery::deletedAtIsNull()) &&
           Condition::lessThan("sessionStartedAt", DateTimeX::endOfDay(q.now.toLocal()));
}

WeekProgress readWeekProgressIn(const std::shared_ptr<isar::Isar>& db, const CourseLessonsQuery& q,
                                std::optional<std::int64_t> dailyGoal);

}  // namespace

bool readIsFirstStudyDay(const CourseLessonsQuery& q) {
    // Only the starts, offsets and whether each lesson has answers: the answers themselves
    // (most of the file) are never decoded.
    auto db = openReadOnly(q);
    QObject scope;
    LessonStartsReader starts(db, q.courseId, q.userId, &scope);
    const Instant endOfToday = DateTimeX::endOfDay(q.now.toLocal());
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::optional<std::int64_t> firstDay;
    for (const LessonStartRow& row : starts.read()) {
        if (!row.hasEntries || !(row.start < endOfToday)) continue;
        const std::int64_t day = dayOf(row, zone);
        if (firstDay && *firstDay != day) return false;
        firstDay = day;
    }
    return true;
}

WeekProgress readWeekProgress(const CourseLessonsQuery& q, std::optional<std::int64_t> dailyGoal) {
    // The week's figures look at whole days from a first one on (`from` below): the shown week and the one
    // before it, and with a goal the 11 weeks of the record. Besides those days only the
    // first study day matters (it sets how many days are shown). The starts alone tell the
    // lessons' days; the lessons from the earliest start on such a day are read in full
    // (lessons without answers, and those of earlier days that come with them, change no
    // figure), and of the earlier days only the lesson that makes the first study day.
    auto db = openReadOnly(q);
    return db->readTxn([&] { return readWeekProgressIn(db, q, dailyGoal); });  // one snapshot throughout
}

namespace {

WeekProgress readWeekProgressIn(const std::shared_ptr<isar::Isar>& db, const CourseLessonsQuery& q,
                                std::optional<std::int64_t> dailyGoal) {
    const isar::Condition lessonsOfCourse = courseLessonsOf(q);
    struct Start {
        isar::Id id;
        std::int64_t day;
        Instant start;
    };
    std::vector<Start> starts;
    {
        QObject scope;
        const LessonStartsReader reader(db, q.courseId, q.userId, &scope);
        const Instant endOfToday = DateTimeX::endOfDay(q.now.toLocal());
        const QTimeZone zone = QTimeZone::systemTimeZone();
        for (const LessonStartRow& row : reader.readStarts())
            if (row.start < endOfToday) starts.push_back({row.id, dayOf(row, zone), row.start});
    }
    const bool hasGoal = dailyGoal && *dailyGoal >= 1;
    const std::int64_t from = DateTimeX::calendarDayNumber(q.now) - (hasGoal ? 7 * 11 + 6 : 13);
    std::optional<Instant> rangeStart;
    std::vector<Start> earlier;
    for (const Start& s : starts) {
        if (s.day < from) earlier.push_back(s);
        else if (!rangeStart || s.start < *rangeStart) rangeStart = s.start;
    }

    LearningStatsCalculations::Lessons lessons;
    if (rangeStart) {
        using isar::Condition;
        lessons = db->readTxn([&] {
            return db->collection<FlashcardsSession>()
                .filter(lessonsOfCourse && Condition::greaterThan("sessionStartedAt", *rangeStart, true))
                .sortByDesc("sessionStartedAt")
                .findAll();
        });
    }
    // Earliest day first; usually the first lesson looked at has answers.
    std::stable_sort(earlier.begin(), earlier.end(), [](const Start& a, const Start& b) { return a.day < b.day; });
    for (const Start& s : earlier) {
        std::optional<FlashcardsSession> lesson = db->readTxn([&] { return db->collection<FlashcardsSession>().get(s.id); });
        if (lesson && LearningStatsCalculations::isAnswered(*lesson)) {
            const bool readAlready = rangeStart && !(s.start < *rangeStart);
            if (!readAlready) lessons.push_back(std::move(*lesson));
            break;
        }
    }
    return LearningStatsCalculations::weekProgress(dailyGoal, q.now, lessons);
}

}  // namespace

LearningStatsCalculations::Lessons read(const CourseLessonsQuery& q) {
    auto db = openReadOnly(q);
    return db->readTxn([&] {
        return db->collection<FlashcardsSession>().filter(courseLessonsOf(q)).sortByDesc("sessionStartedAt").findAll();
    });
}

QCoro::Task<bool> isFirstStudyDay(CourseLessonsQuery query) {
    auto future = QtConcurrent::run([query] { return readIsFirstStudyDay(query); });
    const bool first = co_await future;
    co_return first;
}

QCoro::Task<WeekProgress> weekProgress(CourseLessonsQuery query, std::optional<std::int64_t> dailyGoal) {
    auto future = QtConcurrent::run([query, dailyGoal] { return readWeekProgress(query, dailyGoal); });
    WeekProgress progress = co_await future;
    co_return progress;
}

}  // namespace CourseLessonsReader

}  // namespace tavirol
