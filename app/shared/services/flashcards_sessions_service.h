#pragma once
// FlashcardsSessionsService: the lesson records of the current learning course and the
// signed-in user. It saves records for the lesson engine and answers the questions other
// screens ask about them. It holds no data: the course is read from ProfileService and the
// user from currentUserPod() at every call (the empty text when nobody is signed in), and
// every call works through a new repository over the one database handle.
#include "base/di/pod.h"
#include "shared/models/flashcards_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

class FlashcardsSessionsService : public QObject {
    Q_OBJECT
public:
    // Saves the record and gives its database id (the caller keeps it on its copy, so that
    // the next save updates the same row). Database errors are passed on.
    QCoro::Task<std::int64_t> saveSession(FlashcardsSession session);

    // The current course's records started before the end of today, newest first; empty
    // without a current course.
    QCoro::Task<std::vector<FlashcardsSession>> getSessionsForCurrentCourse();
    // The number of the current course's records started from the start of the day of
    // (now - duration) to the end of today; 0 without a current course.
    QCoro::Task<std::int64_t> getSessionsCountForLastPeriodForCurrentCourse(std::int64_t durationMicros);
    // The number of the current course's records started today; 0 without a current course.
    QCoro::Task<std::int64_t> getSessionsCountForTodayForCurrentCourse();
    // The current course's latest-started record, or none.
    QCoro::Task<std::optional<FlashcardsSession>> lastSession();

    // The user id the queries use: the signed-in user's, else the empty text.
    static QString queryUserId();
};

extern const Pod<FlashcardsSessionsService> flashcardsSessionsServicePod;

}  // namespace tavirol
