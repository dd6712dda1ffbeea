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
        const std::int64_t offsetSeconds =
            row.offsetMinutes ? *row.offsetMinutes * 60
                              : zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(row.start.millis(), QTimeZone::utc()));
        const std::int64_t day = StreakStatsCalculationsService::dayOf(row.start, offsetSeconds);
        if (firstDay && *firstDay != day) return false;
        firstDay = day;
    }
    return true;
}

LearningStatsCalculations::Lessons read(const CourseLessonsQuery& q) {
    auto db = openReadOnly(q);
    using isar::Condition;
    return db->readTxn([&] {
        return db->collection<FlashcardsSession>()
            .filter(FlashcardsSessionQuery::userIdEqualTo(q.userId) &&
                    Condition::link("course",
                                    LearningCourseQuery::idEqualTo(q.courseId) && LearningCourseQuery::deletedAtIsNull()) &&
                    Condition::lessThan("sessionStartedAt", DateTimeX::endOfDay(q.now.toLocal())))
            .sortByDesc("sessionStartedAt")
            .findAll();
    });
}

QCoro::Task<bool> isFirstStudyDay(CourseLessonsQuery query) {
    auto future = QtConcurrent::run([query] { return readIsFirstStudyDay(query); });
    const bool first = co_await future;
    co_return first;
}

QCoro::Task<WeekProgress> weekProgress(CourseLessonsQuery query, std::optional<std::int64_t> dailyGoal) {
    auto future = QtConcurrent::run(
        [query, dailyGoal] { return LearningStatsCalculations::weekProgress(dailyGoal, query.now, read(query)); });
    WeekProgress progress = co_await future;
    co_return progress;
}

}  // namespace CourseLessonsReader

}  // namespace tavirol
