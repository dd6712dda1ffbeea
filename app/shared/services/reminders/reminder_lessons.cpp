/*
 * Gathers what a re-plan needs from the lessons: light start rows for the streak and one fully
 * read record for the words. reminderLessonsOf works on records in memory, while
 * ReminderLessonsReader queries the database and keeps its row reader in a shared Cache between
 * calls. readReminderLessons runs the same read through a reader that lives for one call.
 */
#include "shared/services/reminders/reminder_lessons.h"

#include "shared/extensions/date_time_x.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/reminders/reminder_content.h"

#include <QObject>

namespace tavirol {

ReminderLessons reminderLessonsOf(const std::vector<FlashcardsSession>& sessions) {
    return {StreakStatsCalculationsService::streakSessionsOf(sessions), ReminderWords::lastLesson(sessions)};
}

// context stands before reader, so it is destroyed after the reader that was given a pointer to
// it.
struct ReminderLessonsReader::Cache {
    QObject context;
    std::shared_ptr<isar::Isar> db;
    std::int64_t courseId = 0;
    QString userId;
    std::unique_ptr<LessonStartsReader> reader;
};

ReminderLessonsReader::ReminderLessonsReader() : cache_(std::make_shared<Cache>()) {}
ReminderLessonsReader::~ReminderLessonsReader() = default;

QCoro::Task<ReminderLessons> ReminderLessonsReader::read(LearningCourse course, QString userId, Instant now) {
    ReminderLessons out;
    if (course.id == kUnsavedRecordId || course.deletedAt) co_return out;
    // The coroutine holds its own reference, so the cache outlives a ReminderLessonsReader
    // destroyed while this read is suspended.
    const std::shared_ptr<Cache> cache = cache_;
    FlashcardsSessionsRepository repository;
    auto opening = repository.database();
    auto db = co_await opening;
    // A row reader belongs to one database, course and user; when any of them differs it is
    // replaced, and what it had kept goes with it.
    if (!cache->reader || cache->db != db || cache->courseId != course.id || cache->userId != userId) {
        cache->reader = std::make_unique<LessonStartsReader>(db, course.id, userId, &cache->context);
        cache->db = db;
        cache->courseId = course.id;
        cache->userId = userId;
    }
    const Instant endOfToday = DateTimeX::endOfDay(now.toLocal());
    std::optional<isar::Id> newest;
    for (const LessonStartRow& row : cache->reader->read()) {
        if (!row.hasEntries || !(row.start < endOfToday)) continue;
        out.answered.push_back(StreakStatsCalculationsService::streakSessionOf(row.start, row.offsetMinutes));
        // Newest first: the first answered row is the last lesson.
        if (!newest) newest = row.id;
    }
    if (newest) {
        auto reading = repository.getById(*newest);
        out.last = co_await reading;
    }
    co_return out;
}

QCoro::Task<ReminderLessons> readReminderLessons(LearningCourse course, QString userId, Instant now) {
    ReminderLessonsReader reader;
    auto reading = reader.read(std::move(course), std::move(userId), now);
    co_return co_await reading;
}

}  // namespace tavirol
