/*
 * Turns the lessons of the current course into words per day. The follower reports the course and
 * user, the repository delivers their sessions, and each delivery is counted as a whole, so the
 * receiver replaces its map and never adds to it.
 */
#include "features/streak_calendar/words_by_day.h"

#include "services/logger/logger_service.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"


namespace tavirol {

const Pod<WordsByDaySource> wordsByDayPod([] { return std::make_shared<WordsByDaySource>(); });

namespace {

// Takes the task by value so that it lives as long as this coroutine. The caller drops the outer
// task, so an exception not caught here would go unnoticed.
QCoro::Task<void> loggingFailure(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("streak_calendar")).warning(QStringLiteral("Words per day stopped: ") +
                                                            QString::fromUtf8(e.what()));
    }
}

}  // namespace

void WordsByDaySource::listen(QObject* context, std::function<void(WordsByDay)> onWords) {
    new CurrentCourseFollower(
        context, [onWords = std::move(onWords)](const std::optional<LearningCourse>& course, const QString& userId,
                                               QObject* scope) {
            if (!course) {
                // The empty map clears the words of a course followed before.
                onWords({});
                return;
            }
            FlashcardsSessionsRepository repository;
            auto listening = repository.listenSessionsForCourseAndUserId(
                *course, userId, scope,
                [onWords](std::vector<FlashcardsSession> sessions) { onWords(StreakCalendarModel::wordsByDay(sessions)); });
            [[maybe_unused]] QCoro::Task<void> running = loggingFailure(std::move(listening));
        });
}

}  // namespace tavirol
