/*
 * Turns the lesson records of the current course and user into one-off queries, a followed latest
 * record and a chain of streak values. Database changes reach StudiedDays through
 * listenStudiedDays, then KeptDays, and from there CurrentStreakValue and PreviousLongestStreak;
 * each stage signals only a changed value. CurrentCourseFollower restarts the work under a new
 * scope object when the course or user differs. LastSession stands beside this chain and uses a
 * generation number to discard results begun under an earlier course. Signals emitted inside a
 * constructor have no listeners yet, so each dependent stage connects first and then reads its
 * source itself.
 */
#include "shared/services/flashcards_sessions_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "services/logger/logger_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/streak_freeze_service.h"

#include <QCoroSignal>
#include <QPointer>

namespace tavirol {

const Pod<FlashcardsSessionsService> flashcardsSessionsServicePod(
    [] { return std::make_shared<FlashcardsSessionsService>(); });

namespace {

// Lessons without entries are dropped first, so merely opening a lesson does not make its day a
// studied one.
DaySet studiedDaysOf(const std::vector<LessonStartRow>& rows) {
    std::vector<StreakSession> sessions;
    sessions.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.hasEntries) sessions.push_back(StreakStatsCalculationsService::streakSessionOf(row.start, row.offsetMinutes));
    }
    return StreakStatsCalculationsService::studiedDays(sessions, clockPod().now());
}

// Takes the task by value so that it lives in this coroutine's frame while it runs. The caller
// discards the returned task, so an exception that was not caught here would reach nobody.
QCoro::Task<void> loggingFailure(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("flashcards_sessions"))
            .warning(QStringLiteral("Studied days stopped: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace

CurrentCourseFollower::CurrentCourseFollower(QObject* parent, Start start) : QObject(parent), start_(std::move(start)) {
    connect(profileServicePod.get().get(), &ProfileService::changed, this, [this] { follow(false); });
    follow(true);
}

// Compares course ids rather than whole courses, so a profile change that keeps the same course
// and user does not restart the listeners.
void CurrentCourseFollower::follow(bool first) {
    const std::optional<LearningCourse> course = profileServicePod().currentCourse();
    const std::optional<std::int64_t> courseId = course ? std::optional(course->id) : std::nullopt;
    const QString userId = FlashcardsSessionsService::queryUserId();
    // The first call must skip this test: signed out and without a course, both values equal the
    // fields' initial ones, and start_ would never run.
    if (!first && courseId == courseId_ && userId == userId_) return;
    courseId_ = courseId;
    userId_ = userId;
    // Deleting the old scope before start_ runs ends its watches, so the old course cannot report
    // once the new one has begun. On the first call the pointer is null and the delete does
    // nothing.
    delete scope_.data();
    scope_ = new QObject(this);
    start_(course, userId, scope_.data());
}

void FlashcardsSessionsService::listenStudiedDays(QObject* context, std::function<void(DaySet)> onDays) {
    // Owned by the context through the parent link, so it needs no other handle and ends with the
    // context.
    new CurrentCourseFollower(
        context, [onDays = std::move(onDays)](const std::optional<LearningCourse>& course, const QString& userId,
                                             QObject* scope) {
            if (!course) {
                // Reports the empty set instead of staying silent, so that days of a previous
                // course do not linger with the listener.
                onDays({});
                return;
            }
            FlashcardsSessionsRepository repository;
            auto listening = repository.listenLessonStartsForCourseAndUserId(
                *course, userId, scope,
                [onDays](std::vector<LessonStartRow> rows) { onDays(studiedDaysOf(rows)); });
            [[maybe_unused]] QCoro::Task<void> running = loggingFailure(std::move(listening));
        });
}

// Frozen days are read only when studied days arrive, so a change of the freezes alone does not
// call onStreak. KeptDays is the variant that follows both.
void FlashcardsSessionsService::listenCurrentStreakLength(QObject* context,
                                                          std::function<void(CurrentStreak)> onStreak) {
    listenStudiedDays(context, [onStreak = std::move(onStreak)](const DaySet& studied) {
        const DaySet kept = KeptDays::keptDaysOf(studied, streakFreezeServicePod().state().frozenDays);
        onStreak(StreakStatsCalculationsService::calculateCurrentStreak(kept, clockPod().now()));
    });
}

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

// Loads the matching records and counts them; without a course it returns before any query.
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
    auto query = repository.getLastSessionForCourseAndUserId(*course, queryUserId());
    std::optional<FlashcardsSession> last = co_await query;
    co_return last;
}

// ---- the latest lesson record ----

LastSession::LastSession() {
    // The follower calls back during this construction, so the first read starts here. Raising the
    // generation before starting makes unfinished reads of the previous course stale.
    new CurrentCourseFollower(this, [this](const std::optional<LearningCourse>&, const QString&, QObject* scope) {
        ++generation_;
        watch_ = scope;
        [[maybe_unused]] QCoro::Task<void> reading = watchAndRead(generation_);
    });
}

// Sets up the change watch before the first read, so a commit that lands between the two still
// schedules another read. Without a course nothing is watched, but the read still runs and records
// that there is no lesson.
QCoro::Task<void> LastSession::watchAndRead(std::uint64_t generation) {
    QPointer<LastSession> self(this);
    QPointer<QObject> watch(watch_);
    std::optional<LogError> failure;
    try {
        if (profileServicePod().currentCourse()) {
            FlashcardsSessionsRepository repository;
            auto opening = repository.database();
            const std::shared_ptr<isar::Isar> db = co_await opening;
            // This object, the scope or the course may have gone while the database was opening.
            // self is tested first because generation_ is a member and must not be touched after
            // destruction.
            if (!self || !watch || generation != generation_) co_return;
            // Bound to the scope, so the next change of course or user removes this watch.
            db->collection<FlashcardsSession>().watchLazy(watch, [this] { scheduleRead(); });
        }
    } catch (const std::exception& e) {
        failure = LogError(e);
    }
    // A failure from an outdated generation is dropped without logging; a current one is logged
    // and the first read is skipped.
    if (!self || generation != generation_) co_return;
    if (failure) {
        log_.error(QStringLiteral("Latest lesson record stopped"), *failure);
        co_return;
    }
    auto reading = read(generation);
    co_await reading;
}

// The flag folds bursts together: three commits before the event loop runs again queue one read,
// not three.
void LastSession::scheduleRead() {
    if (readPending_) return;
    readPending_ = true;
    // After the write that changed the records has returned to its caller: several commits
    // in a row are read once, and an answer does not wait for this read.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the read begins, so a commit that arrives during the read queues a
            // further one instead of being lost.
            readPending_ = false;
            // Uses the generation at run time, not at scheduling time, so after a course change in
            // between the read counts for the new course.
            [[maybe_unused]] QCoro::Task<void> reading = read(generation_);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> LastSession::read(std::uint64_t generation) {
    QPointer<LastSession> self(this);
    std::optional<FlashcardsSession> latest;
    std::optional<LogError> failure;
    try {
        QCoro::Task<std::optional<FlashcardsSession>> reading = flashcardsSessionsServicePod().lastSession();
        latest = co_await reading;
    } catch (const std::exception& e) {
        failure = LogError(e);
    }
    // The read may outlive this object or its course, so both are checked before any member is
    // written or logged to.
    if (!self || generation != generation_) co_return;
    if (failure) {
        log_.error(QStringLiteral("Error reading the latest lesson record"), *failure);
        co_return;
    }
    // The value and the loaded flag are set before the signal, because watchers and firstValue()
    // read them as soon as it arrives. The signal is sent even when the record is equal to the old
    // one.
    value_ = std::move(latest);
    loaded_ = true;
    emit changed();
}

// Returns at once when a read has already succeeded. A failed read does not emit changed, so a
// waiter stays suspended until a later one succeeds.
QCoro::Task<std::optional<FlashcardsSession>> LastSession::firstValue() {
    QPointer<LastSession> self(this);
    if (!loaded_) co_await qCoro(this, &LastSession::changed);
    if (!self) co_return std::nullopt;
    std::optional<FlashcardsSession> value = value_;
    co_return value;
}

// ---- the derived streak values ----

StudiedDays::StudiedDays() {
    flashcardsSessionsServicePod().listenStudiedDays(this, [this](DaySet days) {
        // An unset value differs from any set, so even a first empty set is stored and signalled.
        if (value_ == days) return;
        value_ = std::move(days);
        emit changed();
    });
}

// The union closes gaps: studied days 1, 2 and 4 with frozen day 3 give 1 to 4 without a break.
DaySet KeptDays::keptDaysOf(const DaySet& studied, const DaySet& frozen) {
    if (frozen.empty()) return studied;
    DaySet kept = studied;
    kept.insert(frozen.begin(), frozen.end());
    return kept;
}

KeptDays::KeptDays() {
    auto studied = studiedDaysPod.get();
    auto freezes = streakFreezeServicePod.get();
    // The captured shared pointers keep both sources alive as long as the connections hold this
    // function. Until studied days have arrived, a freeze change has no effect.
    auto update = [this, studied, freezes] {
        if (!studied->value()) return;
        DaySet kept = keptDaysOf(*studied->value(), freezes->state().frozenDays);
        if (value_ == kept) return;
        value_ = std::move(kept);
        emit changed();
    };
    connect(studied.get(), &StudiedDays::changed, this, update);
    connect(freezes.get(), &StreakFreezeService::changed, this, update);
    update();
}

// The clock is read only inside update, so the value is worked out at creation and again when the
// kept days change.
CurrentStreakValue::CurrentStreakValue() {
    auto kept = keptDaysPod.get();
    auto update = [this, kept] {
        if (!kept->value()) return;
        CurrentStreak streak = StreakStatsCalculationsService::calculateCurrentStreak(*kept->value(), clockPod().now());
        if (value_ == streak) return;
        value_ = std::move(streak);
        emit changed();
    };
    connect(kept.get(), &KeptDays::changed, this, update);
    update();
}

PreviousLongestStreak::PreviousLongestStreak() {
    auto kept = keptDaysPod.get();
    auto update = [this, kept] {
        if (!kept->value()) return;
        // The current streak is taken out before measuring: with an earlier run of 5 days and a
        // current one of 7, the result is the 5-day run.
        LongestStreak longest = StreakStatsCalculationsService::calculateLongestStreak(
            StreakStatsCalculationsService::excludeCurrentStreak(*kept->value(), clockPod().now()));
        if (value_ == longest) return;
        value_ = std::move(longest);
        emit changed();
    };
    connect(kept.get(), &KeptDays::changed, this, update);
    update();
}

// Creating a later stage pulls in the earlier ones, since its constructor gets their pods; the
// sources must therefore never depend on the stages built from them.
const Pod<LastSession> lastSessionPod([] { return std::make_shared<LastSession>(); });
const Pod<StudiedDays> studiedDaysPod([] { return std::make_shared<StudiedDays>(); });
const Pod<KeptDays> keptDaysPod([] { return std::make_shared<KeptDays>(); });
const Pod<CurrentStreakValue> currentStreakPod([] { return std::make_shared<CurrentStreakValue>(); });
const Pod<PreviousLongestStreak> previousLongestStreakPod([] { return std::make_shared<PreviousLongestStreak>(); });

}  // namespace tavirol
