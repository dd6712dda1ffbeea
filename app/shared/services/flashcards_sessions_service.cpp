#include "shared/services/flashcards_sessions_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/services/profile_service.h"

namespace tavirol {

const Pod<FlashcardsSessionsService> flashcardsSessionsServicePod(
    [] { return std::make_shared<FlashcardsSessionsService>(); });

QString FlashcardsSessionsService::queryUserId() {
    return currentUserPod().uid().value_or(QString());
}

QCoro::Task<std::int64_t> FlashcardsSessionsService::saveSession(FlashcardsSession session) {
    FlashcardsSessionsRepository repository;
    auto saving = repository.save(std::move(session));
    const std::int64_t id = co_await saving;
    co_return id;
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsService::getSessionsForCurrentCourse() {
    const std::optional<LearningCourse> course = profileServicePod().currentCourse();
    if (!course) co_return std::vector<FlashcardsSession>{};
    FlashcardsSessionsRepository repository;
    auto query = repository.getSessionsForLastPeriodAndCourseAndUserId(*course, queryUserId());
    std::vector<FlashcardsSession> sessions = co_await query;
    co_return sessions;
}

QCoro::Task<std::int64_t> FlashcardsSessionsService::getSessionsCountForLastPeriodForCurrentCourse(
    std::int64_t durationMicros) {
    const std::optional<LearningCourse> course = profileServicePod().currentCourse();
    if (!course) co_return 0;
    FlashcardsSessionsRepository repository;
    auto query = repository.getSessionsForLastPeriodAndCourseAndUserId(*course, queryUserId(), durationMicros);
    const std::vector<FlashcardsSession> sessions = co_await query;
    co_return static_cast<std::int64_t>(sessions.size());
}

QCoro::Task<std::int64_t> FlashcardsSessionsService::getSessionsCountForTodayForCurrentCourse() {
    const std::optional<LearningCourse> course = profileServicePod().currentCourse();
    if (!course) co_return 0;
    FlashcardsSessionsRepository repository;
    auto query = repository.getSessionsForDayAndCourseAndUserId(clockPod().now(), *course, queryUserId());
    const std::vector<FlashcardsSession> sessions = co_await query;
    co_return static_cast<std::int64_t>(sessions.size());
}

QCoro::Task<std::optional<FlashcardsSession>> FlashcardsSessionsService::lastSession() {
    const std::optional<LearningCourse> course = profileServicePod().currentCourse();
    if (!course) co_return std::nullopt;
    FlashcardsSessionsRepository repository;
    auto query = repository.getSessionsForCourseAndUserId(*course, queryUserId());
    std::vector<FlashcardsSession> sessions = co_await query;
    if (sessions.empty()) co_return std::nullopt;
    std::optional<FlashcardsSession> first(std::move(sessions.front()));
    co_return first;
}

}  // namespace tavirol
