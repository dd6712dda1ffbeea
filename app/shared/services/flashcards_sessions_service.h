#pragma once
// FlashcardsSessionsService: the lesson records of the current learning course and the
// signed-in user. It saves records for the lesson engine and answers the questions other
// screens ask about them. It holds no data: the course is read from ProfileService and the
// user from currentUserPod() at every call (the empty text when nobody is signed in), and
// every call works through a new repository over the one database handle.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/learning_course.h"
#include "shared/services/streak_stats_calculations_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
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
    // The current course's latest-started record, or none (read alone, not with the others).
    QCoro::Task<std::optional<FlashcardsSession>> lastSession();

    // The studied days of the current course's lessons with answers: once at once (the
    // empty set without a course), again after every change of those lessons, and anew
    // after a change of current course, for as long as `context` lives. Only each lesson's
    // start, offset and whether it has answers are read. A database failure is logged and
    // ends the stream.
    void listenStudiedDays(QObject* context, std::function<void(DaySet)> onDays);
    // For every set of studied days, the current streak over it plus the frozen days of the
    // streak-freeze state read at that moment.
    void listenCurrentStreakLength(QObject* context, std::function<void(CurrentStreak)> onStreak);

    // The user id the queries use: the signed-in user's, else the empty text.
    static QString queryUserId();
};

extern const Pod<FlashcardsSessionsService> flashcardsSessionsServicePod;

// Follows the current course and the signed-in user for as long as its parent lives: calls
// `start` at once and again after every change of either, each time with a new `scope`
// (the previous one is deleted first, which drops whatever watched under it). `course` is
// none without a current course; `userId` is FlashcardsSessionsService::queryUserId().
class CurrentCourseFollower : public QObject {
public:
    using Start =
        std::function<void(const std::optional<LearningCourse>& course, const QString& userId, QObject* scope)>;
    CurrentCourseFollower(QObject* parent, Start start);

private:
    void follow(bool first);

    Start start_;
    std::optional<std::int64_t> courseId_;
    QString userId_;
    QPointer<QObject> scope_;
};

// The current course's latest-started lesson record of the signed-in user, followed: read
// once at creation, again after every committed change of the lesson records (a save of the
// lesson engine included) and anew after a change of current course or user; none without
// a current course. `changed` follows every read, so a watcher sees each save of the
// lesson. The reads run after the write has returned (several writes in a row are read
// once), so an answer never waits for them. A failed read is logged and keeps the value.
class LastSession : public QObject {
    Q_OBJECT
public:
    LastSession();
    // Whether the first read is done.
    bool isLoaded() const { return loaded_; }
    const std::optional<FlashcardsSession>& value() const { return value_; }
    // The value once the first read is done.
    QCoro::Task<std::optional<FlashcardsSession>> firstValue();
signals:
    void changed();

private:
    QCoro::Task<void> watchAndRead(std::uint64_t generation);
    void scheduleRead();
    QCoro::Task<void> read(std::uint64_t generation);

    std::optional<FlashcardsSession> value_;
    bool loaded_ = false;
    bool readPending_ = false;
    std::uint64_t generation_ = 0;
    QPointer<QObject> watch_;
    DevLogger log_{QStringLiteral("flashcards_sessions")};
};

extern const Pod<LastSession> lastSessionPod;

// The derived streak values. Each holds none until its sources gave a first value, then
// follows them and signals `changed` when its value changes.
class StudiedDays : public QObject {
    Q_OBJECT
public:
    StudiedDays();
    const std::optional<DaySet>& value() const { return value_; }
signals:
    void changed();

private:
    std::optional<DaySet> value_;
};

// The studied days plus the frozen days of the streak-freeze state.
class KeptDays : public QObject {
    Q_OBJECT
public:
    KeptDays();
    const std::optional<DaySet>& value() const { return value_; }
    static DaySet keptDaysOf(const DaySet& studied, const DaySet& frozen);
signals:
    void changed();

private:
    std::optional<DaySet> value_;
};

// The current streak of the kept days, now (the clock's).
class CurrentStreakValue : public QObject {
    Q_OBJECT
public:
    CurrentStreakValue();
    const std::optional<CurrentStreak>& value() const { return value_; }
signals:
    void changed();

private:
    std::optional<CurrentStreak> value_;
};

// The longest run of the kept days before the current streak.
class PreviousLongestStreak : public QObject {
    Q_OBJECT
public:
    PreviousLongestStreak();
    const std::optional<LongestStreak>& value() const { return value_; }
signals:
    void changed();

private:
    std::optional<LongestStreak> value_;
};

extern const Pod<StudiedDays> studiedDaysPod;
extern const Pod<KeptDays> keptDaysPod;
extern const Pod<CurrentStreakValue> currentStreakPod;
extern const Pod<PreviousLongestStreak> previousLongestStreakPod;

}  // namespace tavirol
