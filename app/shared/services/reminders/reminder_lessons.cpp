#include "shared/services/reminders/reminder_lessons.h"

#include "shared/extensions/date_time_x.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/reminders/reminder_content.h"

#include <QObject>

namespace tavirol {

ReminderLessons reminderLessonsOf(const std::vector<FlashcardsSession>& sessions) {
    return {StreakStatsCalculationsService::streakSessionsOf(sessions), ReminderWords::lastLesson(sessions)};
}

QCoro::Task<ReminderLessons> readReminderLessons(LearningCourse course, QString userId, Instant now) {
    ReminderLessons out;
    if (course.id == kUnsavedRecordId || course.deletedAt) co_return out;
    FlashcardsSessionsRepository repository;
    auto opening = repository.database();
    auto db = co_await opening;
    const Instant endOfToday = DateTimeX::endOfDay(now.toLocal());
    std::optional<LessonStartRow> newest;
    {
        QObject scope;
        LessonStartsReader reader(db, course.id, userId, &scope);
        for (const LessonStartRow& row : reader.read()) {
            if (!row.hasEntries || !(row.start < endOfToday)) continue;
            out.answered.push_back(StreakStatsCalculationsService::streakSessionOf(row.start, row.offsetMinutes));
            // Newest first: the first answered row is the last lesson.
            if (!newest) newest = row;
        }
    }
    if (newest) {
        auto reading = repository.getById(newest->id);
        out.last = co_await reading;
    }
    co_return out;
}

}  // namespace tavirol
