#pragma once
// The whole-course readings of the result flow (the first study day, the week's progress).
// A course of thousands of lessons holds tens of megabytes of answers, far too much to read
// on the interface thread, so the reading runs in a worker: it opens a read-only handle of
// its own on the database file and works on plain values only (the file, the course id, the
// user id and the present moment are copied in; figures come back).
#include "base/time/instant.h"
#include "shared/services/learning_stats_calculations.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

struct CourseLessonsQuery {
    QString folder;  // the database folder
    QString name;    // the database name
    std::int64_t courseId = 0;
    QString userId;
    Instant now;

    // The current course of the signed-in user and the application's database, read on
    // the interface thread; none without a current course or an open database.
    static std::optional<CourseLessonsQuery> current();
};

namespace CourseLessonsReader {
// The course's lessons of the user started before the end of today, newest first. Runs on
// the calling thread (a worker): it opens and closes its own read-only handle.
LearningStatsCalculations::Lessons read(const CourseLessonsQuery& query);
// Fewer than two days with an answered lesson started before the end of today, as
// LearningStatsCalculations::isFirstStudyDay over `read` answers, but from the lessons'
// starts alone. Runs on the calling thread, like `read`.
bool readIsFirstStudyDay(const CourseLessonsQuery& query);
// LearningStatsCalculations::weekProgress over `read`, reading in full only the lessons of
// the days its figures look at (and one of the first study day); the other days are known
// from their starts alone. Runs on the calling thread, like `read`.
WeekProgress readWeekProgress(const CourseLessonsQuery& query, std::optional<std::int64_t> dailyGoal);

// These run the readings above in a worker; failures reach the caller.
QCoro::Task<bool> isFirstStudyDay(CourseLessonsQuery query);
QCoro::Task<WeekProgress> weekProgress(CourseLessonsQuery query, std::optional<std::int64_t> dailyGoal);
}  // namespace CourseLessonsReader

}  // namespace tavirol
