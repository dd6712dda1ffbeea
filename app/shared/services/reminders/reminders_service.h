#pragma once
// RemindersService keeps the local reminders of today and the next 14 days planned and
// scheduled. Every trigger calls replanSoon; after 600 ms of quiet one re-plan withdraws our
// earlier reminders (identifiers 100 to 199), plans anew and schedules each planned reminder
// with its texts, picture and payload. Re-plans never overlap: requests during a run cause
// exactly one further run. The service also describes the plan and schedules debug samples.
//
// What a re-plan reads of the rest of the application comes through ReminderSources (the
// composition root binds the application's; tests bind a fake).
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/word_isar.h"
#include "shared/services/reminders/reminder_content.h"
#include "shared/services/reminders/reminder_lessons.h"
#include "shared/services/reminders/reminder_planner.h"
#include "shared/services/streak_freeze_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class SharedRun;
struct PendingLocalNotification;

class ReminderSources {
public:
    virtual ~ReminderSources() = default;
    // The application's one-time initialisation has finished.
    virtual bool isAppInitialized() const = 0;
    virtual bool areRemindersEnabled() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual bool hasCurrentCourse() const = 0;
    // The answered lessons of the current course (their starts, and the last one whole).
    virtual QCoro::Task<ReminderLessons> lessons() = 0;
    virtual StreakFreezeState freezeState() const = 0;
    // The profile's reminder hour (11 when unset).
    virtual std::int64_t reminderHour() const = 0;
    virtual QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t> ids) = 0;
    // The current deck's terms that may be among the toughest (missed at least twice); the
    // others never are, and the deck can be large.
    virtual std::vector<WordIsar> toughTermCandidates() const = 0;
};

extern const Pod<ReminderSources> reminderSourcesPod;

// The reminder time a plan used.
struct ReminderPlanTime {
    std::int64_t minutes = 0;
    bool smart = false;
    bool operator==(const ReminderPlanTime&) const = default;
};

class RemindersService : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 600;
    static constexpr std::int64_t kFirstId = 100;
    static constexpr std::int64_t kLastId = 199;
    static constexpr std::int64_t kFirstSampleId = 200;
    static inline const QString kFirstPlanDayKey = QStringLiteral("reminders_first_plan_day");
    // Earlier versions kept the day per user under "reminders_first_plan_day:<uid>".
    static inline const QString kOldFirstPlanDayPrefix = QStringLiteral("reminders_first_plan_day:");

    RemindersService();
    ~RemindersService() override;

    // A re-plan after 600 ms of quiet; nothing before the application is initialised.
    void replanSoon();
    // One re-plan at a time; a request during a run is answered by one more run after it.
    QCoro::Task<void> replan();
    // Our pending notifications, by identifier.
    QCoro::Task<std::vector<PendingLocalNotification>> scheduled();
    QString describePlan() const;
    QCoro::Task<void> showSamples();
    // The usual practice minute of the current course's lessons, none on failure.
    QCoro::Task<std::optional<std::int64_t>> usualMinutes();

    const std::vector<PlannedReminder>& currentPlan() const { return plan_; }
    const std::optional<ReminderPlanTime>& planTime() const { return planTime_; }
    bool isReplanning() const { return static_cast<bool>(running_); }

    static bool isOurs(std::int64_t id) { return id >= kFirstId && id <= kLastId; }
    // "7:05" for 425.
    static QString formatMinutes(std::int64_t minutes);
    // The day reminders were first planned on this device, whoever is signed in (stored on
    // first use; without it the earliest day an earlier version kept for a user).
    static std::int64_t firstPlanDay(std::int64_t today);

signals:
    // A re-plan ended (for tests and the debug menu).
    void replanned();

private:
    QCoro::Task<void> runReplans(std::shared_ptr<SharedRun> run);
    QCoro::Task<void> replanOnce();
    QCoro::Task<ReminderWords> words(std::optional<FlashcardsSession> lastLesson);
    QCoro::Task<void> schedule(std::int64_t id, PlannedReminder reminder, ReminderWords words);

    std::unique_ptr<DebounceTimer> debounce_;
    std::shared_ptr<SharedRun> running_;
    bool rerun_ = false;
    std::vector<PlannedReminder> plan_;
    std::optional<ReminderPlanTime> planTime_;
    std::shared_ptr<ReminderPictures> pictures_;
    DevLogger log_{QStringLiteral("reminders")};
};

extern const Pod<RemindersService> remindersServiceProvider;

// The usual practice minute, followed: computed at creation and again after every change
// of the kept days. `changed` follows each new value.
class UsualPracticeMinutes : public QObject {
    Q_OBJECT
public:
    UsualPracticeMinutes();
    // None while unknown (before the first read, or no answered lesson).
    const std::optional<std::int64_t>& value() const { return value_; }
    bool isLoaded() const { return loaded_; }
signals:
    void changed();

private:
    QCoro::Task<void> refresh();
    std::optional<std::int64_t> value_;
    bool loaded_ = false;
    std::uint64_t generation_ = 0;
};

extern const Pod<UsualPracticeMinutes> usualPracticeMinutesProvider;

}  // namespace tavirol
