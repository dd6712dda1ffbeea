#pragma once
// The lessons a re-plan reads: the start and clock offset of every answered lesson of one
// course and user started before the end of today (read without decoding the answers),
// and the latest-started answered lesson in full (its words name reminders).
#include "shared/models/flashcards_session.h"
#include "shared/models/learning_course.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace tavirol {

struct ReminderLessons {
    std::vector<StreakSession> answered;
    std::optional<FlashcardsSession> last;
};

// Of the lesson records themselves (tests and records already in memory).
ReminderLessons reminderLessonsOf(const std::vector<FlashcardsSession>& sessions);
// From the database: the starts through LessonStartsReader, one whole record.
QCoro::Task<ReminderLessons> readReminderLessons(LearningCourse course, QString userId, Instant now);

// The same, keeping one LessonStartsReader per course and user between reads, so that
// whether a lesson has answers is decoded once and again only after that lesson changed.
class ReminderLessonsReader {
public:
    ReminderLessonsReader();
    ~ReminderLessonsReader();
    QCoro::Task<ReminderLessons> read(LearningCourse course, QString userId, Instant now);

private:
    struct Cache;
    std::shared_ptr<Cache> cache_;
};

}  // namespace tavirol
