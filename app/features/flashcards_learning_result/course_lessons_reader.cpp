#include "features/flashcards_learning_result/course_lessons_reader.h"

#include "base/time/clock.h"
#include "main/isar_collections.h"
#include "services/isar/isar_service.h"
#include "shared/extensions/date_time_x.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"

#include <QCoroFuture>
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

LearningStatsCalculations::Lessons read(const CourseLessonsQuery& q) {
    auto db = isar::Isar::open({.directory = q.folder,
                                .name = q.name,
                                .schemas = isarCollections(),
                                .maxSizeMiB = IsarService::kMaxSizeMiB,
                                .readOnly = true});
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
    auto future = QtConcurrent::run([query] { return LearningStatsCalculations::isFirstStudyDay(read(query)); });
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
