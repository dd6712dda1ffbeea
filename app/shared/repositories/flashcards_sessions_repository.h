#pragma once
// FlashcardsSessionsRepository: the lesson records. A save links the record to a live
// course of its pair and owner (a pending one is created when missing) and marks it for
// sync; queries are limited to one user and one usable course (stored, not deleted),
// newest start first.
#include "shared/models/flashcards_session.h"
#include "shared/repositories/base_repository.h"

#include <optional>
#include <vector>

namespace tavirol {

class FlashcardsSessionsRepository : public BaseRepository<FlashcardsSession> {
public:
    using BaseRepository::BaseRepository;

    QCoro::Task<std::int64_t> save(FlashcardsSession session) const;
    QCoro::Task<std::vector<FlashcardsSession>> getSessionsForCourseAndUserId(LearningCourse course, QString userId) const;
    // Started before the end of today and, with a duration, not before the start of the
    // day of (now - duration).
    QCoro::Task<std::vector<FlashcardsSession>> getSessionsForLastPeriodAndCourseAndUserId(
        LearningCourse course, QString userId, std::optional<std::int64_t> durationMicros = std::nullopt) const;
    // Started on the local calendar day of `day`.
    QCoro::Task<std::vector<FlashcardsSession>> getSessionsForDayAndCourseAndUserId(Instant day, LearningCourse course,
                                                                                    QString userId) const;
    QCoro::Task<std::int64_t> countFinishedSessions(QString userId) const;
    QCoro::Task<std::int64_t> countAnsweredSessionsBefore(QString userId, Instant time) const;
    QCoro::Task<std::optional<Instant>> lastAnsweredAt(QString userId) const;
    // Deletes the user's records of the course in one write transaction; 0 without a write.
    QCoro::Task<std::int64_t> deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const;

    // Links each record to a fitting course (a pending one stored at once when missing).
    static void ensureCourseForSessions(isar::Isar& db, std::vector<FlashcardsSession>& sessions);

private:
    QCoro::Task<std::vector<FlashcardsSession>> query(LearningCourse course, QString userId,
                                                      std::optional<Instant> start, std::optional<Instant> end) const;
};

}  // namespace tavirol
