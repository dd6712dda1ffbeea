#include "shared/repositories/flashcards_sessions_repository.h"

#include "base/time/clock.h"
#include "shared/extensions/date_time_x.h"
#include "shared/repositories/course_linking.h"
#include "shared/services/words_sync/words_sync_repository.h"

namespace tavirol {

using isar::Condition;

void FlashcardsSessionsRepository::ensureCourseForSessions(isar::Isar& db, std::vector<FlashcardsSession>& sessions) {
    CourseLinking::Resolver resolver(db);
    auto collection = db.collection<FlashcardsSession>();
    for (auto& s : sessions) {
        if (s.id != kUnsavedRecordId) s.course = collection.loadLink<LearningCourse>(s.id, "course");
        const QString normalized = CourseLinking::normalizedPair(s.languagePairString);
        if (s.course && s.course->id != kUnsavedRecordId && CourseLinking::matches(*s.course, normalized, s.userId)) {
            continue;
        }
        s.course = resolver.courseFor(s.languagePairString, s.userId);
    }
}

QCoro::Task<std::int64_t> FlashcardsSessionsRepository::save(FlashcardsSession session) const {
    auto db = co_await database();
    std::vector<FlashcardsSession> one{std::move(session)};
    ensureCourseForSessions(*db, one);
    LessonsSyncRepository::markChanged(one.front());
    const std::int64_t id = db->writeTxn([&] {
        LessonsSyncRepository::keepSyncState(*db, one);
        auto collection = db->collection<FlashcardsSession>();
        const std::int64_t stored = collection.put(one.front());
        if (one.front().course) collection.setLink(stored, "course", one.front().course->id);
        return stored;
    });
    WordsSyncRepository::notifyLocalChange();
    co_return id;
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::query(LearningCourse course, QString userId,
                                                                                std::optional<Instant> start,
                                                                                std::optional<Instant> end) const {
    if (course.id == kUnsavedRecordId || course.deletedAt) co_return std::vector<FlashcardsSession>{};
    auto db = co_await database();
    Condition c = FlashcardsSessionQuery::userIdEqualTo(userId) &&
                  Condition::link("course", LearningCourseQuery::idEqualTo(course.id) && LearningCourseQuery::deletedAtIsNull());
    if (start && end) {
        c = std::move(c) && Condition::between("sessionStartedAt", *start, *end);
    } else if (end) {
        c = std::move(c) && Condition::lessThan("sessionStartedAt", DateTimeX::endOfDay(end->toLocal()));
    } else if (start) {
        c = std::move(c) &&
            Condition::greaterThan("sessionStartedAt", Instant::fromDateTime(DateTimeX::startOfDay(start->toLocal())));
    }
    auto sessions = db->collection<FlashcardsSession>().filter(std::move(c)).sortByDesc("sessionStartedAt").findAll();
    for (auto& s : sessions) s.course = course;
    co_return sessions;
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::getSessionsForCourseAndUserId(
    LearningCourse course, QString userId) const {
    co_return co_await query(std::move(course), std::move(userId), std::nullopt, std::nullopt);
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::getSessionsForLastPeriodAndCourseAndUserId(
    LearningCourse course, QString userId, std::optional<std::int64_t> durationMicros) const {
    const Instant now = clockPod().now();
    std::optional<Instant> start;
    if (durationMicros) start = now.addMicros(-*durationMicros);
    if (start) {
        co_return co_await query(std::move(course), std::move(userId),
                                 Instant::fromDateTime(DateTimeX::startOfDay(start->toLocal())),
                                 DateTimeX::endOfDay(now.toLocal()));
    }
    co_return co_await query(std::move(course), std::move(userId), std::nullopt, now);
}

QCoro::Task<std::vector<FlashcardsSession>> FlashcardsSessionsRepository::getSessionsForDayAndCourseAndUserId(
    Instant day, LearningCourse course, QString userId) const {
    co_return co_await query(std::move(course), std::move(userId),
                             Instant::fromDateTime(DateTimeX::startOfDay(day.toLocal())),
                             DateTimeX::endOfDay(day.toLocal()));
}

QCoro::Task<std::int64_t> FlashcardsSessionsRepository::countFinishedSessions(QString userId) const {
    auto db = co_await database();
    co_return db->collection<FlashcardsSession>()
        .filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                Condition::equalTo("completionStatus", SessionCompletionStatuses::toStored(SessionCompletionStatus::completed)))
        .count();
}

QCoro::Task<std::int64_t> FlashcardsSessionsRepository::countAnsweredSessionsBefore(QString userId, Instant time) const {
    auto db = co_await database();
    const auto stats = FlashcardsSessionQuery::wordStatsProperty(
        db->collection<FlashcardsSession>().filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                                                   Condition::lessThan("sessionStartedAt", time)));
    std::int64_t n = 0;
    for (const auto& s : stats) n += s.empty() ? 0 : 1;
    co_return n;
}

QCoro::Task<std::optional<Instant>> FlashcardsSessionsRepository::lastAnsweredAt(QString userId) const {
    auto db = co_await database();
    for (const auto& s : db->collection<FlashcardsSession>()
                             .filter(FlashcardsSessionQuery::userIdEqualTo(userId))
                             .sortByDesc("sessionUpdatedAt")
                             .findAll()) {
        if (!s.wordStats.empty()) co_return s.sessionUpdatedAt;
    }
    co_return std::nullopt;
}

QCoro::Task<std::int64_t> FlashcardsSessionsRepository::deleteByUserIdAndCourseId(QString userId,
                                                                                  std::int64_t courseId) const {
    auto db = co_await database();
    auto q = db->collection<FlashcardsSession>().filter(FlashcardsSessionQuery::userIdEqualTo(userId) &&
                                                        Condition::link("course", LearningCourseQuery::idEqualTo(courseId)));
    if (q.count() == 0) co_return 0;
    co_return db->writeTxn([&] { return q.deleteAll(); });
}

}  // namespace tavirol
