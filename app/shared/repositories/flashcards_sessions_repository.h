#pragma once
// FlashcardsSessionsRepository: the lesson records. A save links the record to a live
// course of its pair and owner (a pending one is created when missing) and marks it for
// sync; queries are limited to one user and one usable course (stored, not deleted),
// newest start first.
#include "shared/models/flashcards_session.h"
#include "shared/repositories/base_repository.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <optional>
#include <vector>

namespace tavirol {

// What the day of a lesson needs, read without decoding the rest of the record.
struct LessonStartRow {
    isar::Id id = 0;
    Instant start;
    std::optional<std::int64_t> offsetMinutes;
    bool hasEntries = false;
    bool operator==(const LessonStartRow&) const = default;
};

// Reads the LessonStartRow list of one course and user, newest start first. Whether a
// lesson has entries is read from its stored entries once and remembered until the
// database reports a change of that lesson (while `context` lives), so a read after one
// save decodes the entries of that one lesson only.
class LessonStartsReader {
public:
    LessonStartsReader(std::shared_ptr<isar::Isar> db, std::int64_t courseId, QString userId, QObject* context);
    std::vector<LessonStartRow> read();
    // The starts and offsets alone, in no order: `hasEntries` is not read (the entries, the
    // large column, are not touched).
    std::vector<LessonStartRow> readStarts() const;

private:
    isar::Condition lessons() const;
    std::shared_ptr<isar::Isar> db_;
    std::int64_t courseId_;
    QString userId_;
    std::shared_ptr<std::unordered_map<isar::Id, bool>> hasEntries_;
};

class FlashcardsSessionsRepository : public BaseRepository<FlashcardsSession> {
public:
    using BaseRepository::BaseRepository;

    QCoro::Task<std::int64_t> save(FlashcardsSession session) const;
    // save in two steps, for a write transaction that stores more: first, outside the
    // transaction, the course link and the change mark; then, inside it, the record (the
    // caller sends the local-change signal after it).
    static void prepareForSave(isar::Isar& db, FlashcardsSession& session);
    static std::int64_t writeWithin(isar::Isar& db, FlashcardsSession session);
    QCoro::Task<std::vector<FlashcardsSession>> getSessionsForCourseAndUserId(LearningCourse course, QString userId) const;
    // The first of getSessionsForCourseAndUserId (the latest started), reading that one record only.
    QCoro::Task<std::optional<FlashcardsSession>> getLastSessionForCourseAndUserId(LearningCourse course,
                                                                                  QString userId) const;
    // Started before the end of today and, with a duration, not before the start of the
    // day of (now - duration).
    QCoro::Task<std::vector<FlashcardsSession>> getSessionsForLastPeriodAndCourseAndUserId(
        LearningCourse course, QString userId, std::optional<std::int64_t> durationMicros = std::nullopt) const;
    // Started on the local calendar day of `day`.
    QCoro::Task<std::vector<FlashcardsSession>> getSessionsForDayAndCourseAndUserId(Instant day, LearningCourse course,
                                                                                    QString userId) const;
    // The start, offset and whether there are entries of the records of
    // getSessionsForCourseAndUserId, in its order; `onRows` gets them once the handle is there
    // and again after every committed change of the collection that alters them, for as
    // long as `context` lives. An unusable course gives one empty list.
    QCoro::Task<void> listenLessonStartsForCourseAndUserId(LearningCourse course, QString userId, QObject* context,
                                                          std::function<void(std::vector<LessonStartRow>)> onRows) const;
    // The records of getSessionsForCourseAndUserId, once the handle is there and again after
    // every committed change of the collection, for as long as `context` lives. An unusable
    // course gives one empty list.
    QCoro::Task<void> listenSessionsForCourseAndUserId(LearningCourse course, QString userId, QObject* context,
                                                       std::function<void(std::vector<FlashcardsSession>)> onSessions) const;
    QCoro::Task<std::int64_t> countFinishedSessions(QString userId) const;
    QCoro::Task<std::int64_t> countAnsweredSessionsBefore(QString userId, Instant time) const;
    QCoro::Task<std::optional<Instant>> lastAnsweredAt(QString userId) const;
    // Deletes the user's records of the course in one write transaction; 0 without a write.
    QCoro::Task<std::int64_t> deleteByUserIdAndCourseId(QString userId, std::int64_t courseId) const;

    // Links each record to a fitting course (a pending one stored at once when missing).
    static void ensureCourseForSessions(isar::Isar& db, std::vector<FlashcardsSession>& sessions);

private:
    QCoro::Task<std::vector<FlashcardsSession>> query(LearningCourse course, QString userId,
                                                      std::optional<Instant> start, std::optional<Instant> end,
                                                      std::int64_t limit = -1) const;
};

}  // namespace tavirol
