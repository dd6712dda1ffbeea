/*
 * Rebuilds the whole set of scheduled reminders from current lessons, words, freezes and settings
 * instead of patching the old one. A trigger goes through the debounce timer to replan, which lets
 * a single runReplans loop work at a time; each pass of that loop is one replanOnce, which
 * withdraws, plans, and hands the results to schedule. plan_ and planTime_ are filled at the end
 * of a pass that got through, and describePlan reads them. The samples share words and schedule
 * with the real plan but use identifiers outside its range. UsualPracticeMinutes caches the usual
 * practice minute and refreshes it when the kept days change.
 */
#include "shared/services/reminders/reminders_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/key_value_store.h"
#include "services/local_notifications/local_notifications_service.h"
#include "shared/extensions/date_time_x.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/reminders/reminder_settings.h"
#include "shared/services/reminders/smart_reminder_time.h"
#include "shared/services/shared_run.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <algorithm>

namespace tavirol {

const Pod<ReminderSources> reminderSourcesPod;
const Pod<RemindersService> remindersServiceProvider([] { return std::make_shared<RemindersService>(); });
const Pod<UsualPracticeMinutes> usualPracticeMinutesProvider([] { return std::make_shared<UsualPracticeMinutes>(); });

RemindersService::RemindersService() : pictures_(std::make_shared<ReminderPictures>()) {}

RemindersService::~RemindersService() {
    // The timer is created on first use, so it may be null here. Its callback captures this and
    // must not fire once the service is gone.
    if (debounce_) debounce_->cancel();
}

void RemindersService::replanSoon() {
    try {
        // A request made this early is dropped, not remembered; something has to ask again after
        // initialisation.
        if (!reminderSourcesPod().isAppInitialized()) return;
        if (!debounce_) debounce_ = debounceTimersPod().create();
        debounce_->start(kQuietMs, [this] {
            // A QCoro task starts at once and runs on after its handle is dropped, so the timer
            // callback need not wait for it.
            auto replanning = replan();
            (void)replanning;
        });
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Asking for a re-plan failed"), LogError(e));
    }
}

QCoro::Task<void> RemindersService::replan() {
    // Nothing suspends between this test and the assignment of running_ below, so two callers on
    // one thread cannot both start a run. A joining caller raises the flag and waits for the whole
    // run, including the extra pass it caused. Three requests during one pass set the same flag
    // and so cost one more pass, not three.
    if (running_) {
        rerun_ = true;
        // The own copy keeps the run alive for this waiter after runReplans has reset running_.
        auto run = running_;
        co_await run->settle();
        co_return;
    }
    running_ = std::make_shared<SharedRun>();
    // Copied before runReplans starts, because that coroutine runs at once and may already have
    // reset running_ when it returns.
    auto run = running_;
    auto running = runReplans(run);
    (void)running;
    co_await run->settle();
}

QCoro::Task<void> RemindersService::runReplans(std::shared_ptr<SharedRun> run) {
    do {
        // Cleared before the pass, so that a request arriving while it is suspended is still seen
        // by the loop condition. Clearing it afterwards would lose that request.
        rerun_ = false;
        auto once = replanOnce();
        co_await once;
    } while (rerun_);
    // Reset before the waiters are released and the signal goes out: a waiter or slot that calls
    // replan again then starts a new run instead of joining the finished one.
    running_.reset();
    run->finish(nullptr);
    emit replanned();
}

QCoro::Task<std::vector<PendingLocalNotification>> RemindersService::scheduled() {
    auto reading = localNotificationsServicePod().allScheduledNotifications();
    auto all = co_await reading;
    std::vector<PendingLocalNotification> ours;
    for (auto& p : all)
        if (isOurs(p.id)) ours.push_back(std::move(p));
    // Identifiers are handed out in plan order, so sorting by them gives the reminders in the
    // order of the plan.
    std::sort(ours.begin(), ours.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    co_return ours;
}

std::int64_t RemindersService::firstPlanDay(std::int64_t today) {
    auto& store = keyValueStorePod();
    // Once stored, the day never moves, whatever today is.
    if (const auto stored = store.getInt(kFirstPlanDayKey)) return *stored;
    std::optional<std::int64_t> earliest;
    // The prefix ends in a colon, so it does not match the new key. With old days 20010 and 20003
    // and today 20050, 20003 is stored and returned; with no old day, 20050 is.
    for (const QString& key : store.keysStartingWith(kOldFirstPlanDayPrefix)) {
        const auto day = store.getInt(key);
        if (day && (!earliest || *day < *earliest)) earliest = *day;
    }
    const std::int64_t first = earliest.value_or(today);
    store.setInt(kFirstPlanDayKey, first);
    return first;
}

// One full pass. Withdrawal comes before every check, so that switching reminders off or signing
// out also removes what was scheduled earlier.
QCoro::Task<void> RemindersService::replanOnce() {
    auto& notifications = localNotificationsServicePod();
    try {
        // 1-3: withdraw ours, drop the attachment copies, forget the plan.
        auto listing = scheduled();
        const auto pending = co_await listing;
        auto showing = notifications.shownIds();
        const auto shown = co_await showing;
        std::vector<std::int64_t> ids;
        for (const auto& p : pending) ids.push_back(p.id);
        // Reminders already on display are withdrawn too. One that is both pending and shown is
        // listed once, so it is not cancelled twice.
        for (const auto id : shown)
            if (isOurs(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        for (const auto id : ids) {
            auto cancelling = notifications.cancel(id);
            co_await cancelling;
        }
        // The copies go after the notifications that were given them have been cancelled.
        auto clearing = pictures_->clearAttachmentCopies();
        co_await clearing;
        // Forgotten before the checks below, so an early return leaves an empty plan that matches
        // the withdrawn notifications.
        plan_.clear();
        planTime_.reset();

        // 4: nothing more when reminders are off, nobody is signed in or there is no course.
        auto& sources = reminderSourcesPod();
        const auto uid = currentUserPod().uid();
        if (!sources.areRemindersEnabled() || !sources.isSignedIn() || !uid || !sources.hasCurrentCourse()) co_return;

        auto channels = notifications.createReminderChannels();
        co_await channels;
        auto& settingsNotifier = reminderSettingsProvider();
        auto loading = settingsNotifier.ready();
        co_await loading;
        const ReminderSettings settings = settingsNotifier.state();
        // The clock is read once. The studied days, today's number and the planner all work from
        // this moment, so a midnight passing during a later wait cannot mix two days.
        const QDateTime now = clockPod().now().toLocal();
        auto reading = sources.lessons();
        const ReminderLessons lessons = co_await reading;
        const std::vector<StreakSession>& streakSessions = lessons.answered;
        const StreakFreezeState freeze = sources.freezeState();
        // A failure inside words yields empty words rather than an exception, so the reminders are
        // still planned without them.
        auto gathering = words(lessons.last);
        const ReminderWords reminderWords = co_await gathering;

        // The profile's hour is the starting point: 11 gives minute 660. It gives way to the usual
        // practice minute when smart scheduling is on and such a minute exists; otherwise smart
        // stays false.
        ReminderPlanTime time{sources.reminderHour() * 60, false};
        if (settings.smartScheduling())
            if (const auto usual = SmartReminderTime::usualMinutes(streakSessions)) time = {*usual, true};
        const Instant nowInstant = Instant::fromDateTime(now);
        const DaySet kept = KeptDays::keptDaysOf(StreakStatsCalculationsService::studiedDays(streakSessions, nowInstant),
                                                 freeze.frozenDays);
        const std::int64_t today = DateTimeX::calendarDayNumber(now);

        ReminderPlanInput input;
        input.firstPlanDay = firstPlanDay(today);
        // Held freezes count while the maximum is above zero: with maxHeld 0 and held 2 the
        // planner gets 0.
        input.freezesHeld = freeze.maxHeld > 0 ? freeze.held : 0;
        // The planner learns just whether such words exist; the words themselves go to schedule
        // for the texts.
        input.hasToughWords = !reminderWords.tough.empty();
        input.hasRecentWords = !reminderWords.recent.empty();
        input.keptDays = kept;
        input.now = now;
        input.reminderMinutes = time.minutes;
        input.settings = settings;
        const auto planned = ReminderPlanner::plan(input);

        // Identifiers run from 100 to 199, so at most 100 reminders are scheduled. One beyond that
        // range would fail isOurs, and no later pass would withdraw it.
        for (std::size_t i = 0; i < planned.size() && kFirstId + static_cast<std::int64_t>(i) <= kLastId; ++i) {
            auto scheduling = schedule(kFirstId + static_cast<std::int64_t>(i), planned[i], reminderWords);
            co_await scheduling;
        }
        plan_ = planned;
        planTime_ = time;
        QStringList lines;
        for (const auto& r : planned) lines << r.toString();
        // The count fills %1 first. The three strings then go in with a single call, so a percent
        // sign inside one of them is not taken for a placeholder.
        log_.info(QStringLiteral("Planned %1 reminders at %2%3: %4")
                      .arg(planned.size())
                      .arg(formatMinutes(time.minutes), time.smart ? QStringLiteral(" (smart)") : QString(),
                           lines.join(QStringLiteral(", "))));
    } catch (const std::exception& e) {
        // Some reminders may already be scheduled when a pass fails. The plan is reported as
        // empty, and the next pass finds them by identifier and withdraws them.
        plan_.clear();
        planTime_.reset();
        log_.error(QStringLiteral("Planning reminders failed"), LogError(e));
    }
}

QCoro::Task<ReminderWords> RemindersService::words(std::optional<FlashcardsSession> lastLesson) {
    try {
        std::vector<std::int64_t> ids;
        if (lastLesson) ids = ReminderWords::idsOf(*lastLesson);
        auto& sources = reminderSourcesPod();
        std::vector<WordIsar> terms;
        // Without a last lesson there are no ids and the term lookup is skipped; the tough words
        // are still gathered.
        if (!ids.empty()) {
            auto reading = sources.termsByIds(ids);
            terms = co_await reading;
        }
        co_return ReminderWords::of(sources.toughTermCandidates(), ids, terms);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Reading words for reminders failed"), LogError(e));
    }
    co_return ReminderWords{};
}

// The arguments are taken by value so that the coroutine owns them across its suspensions.
// Exceptions are not caught here: they end the caller's loop, in replanOnce or showSamples.
QCoro::Task<void> RemindersService::schedule(std::int64_t id, PlannedReminder reminder, ReminderWords words) {
    const ReminderTexts texts = ReminderCopy::of(reminder, words);
    auto drawing = pictures_->fileFor(reminder);
    const std::optional<QString> picture = co_await drawing;
    std::optional<QString> attachment;
    // Without a picture the reminder goes out as text. With one, the copy is made for this
    // identifier, and both the copy and the picture's own path are passed on.
    if (picture) {
        auto copying = pictures_->attachmentCopy(*picture, id);
        attachment = co_await copying;
    }
    std::optional<QDateTime> expiry;
    // Reminders of a streak kind expire at the end of their day; the other kinds get no expiry.
    if (isStreakKind(reminder.kind)) expiry = reminder.dayEnd();
    const QString payload = ReminderPayload::of(reminder).encode();
    auto scheduling = localNotificationsServicePod().scheduleReminder(reminder.time, texts.title, texts.body, id,
                                                                      attachment, payload, picture, expiry);
    co_await scheduling;
}

QString RemindersService::formatMinutes(std::int64_t minutes) {
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString RemindersService::describePlan() const {
    if (plan_.empty()) {
        // Stays true if the setting cannot be read, so the text then says that nothing is planned
        // and no exception leaves this method.
        bool enabled = true;
        try {
            enabled = reminderSourcesPod().areRemindersEnabled();
        } catch (const std::exception&) {
        }
        return enabled ? QStringLiteral("No reminders planned") : QStringLiteral("Reminders off");
    }
    QStringList lines;
    if (planTime_)
        lines << QStringLiteral("Reminder time ") + formatMinutes(planTime_->minutes) +
                     (planTime_->smart ? QStringLiteral(" (smart)") : QString());
    const QLocale locale;
    for (const auto& r : plan_)
        lines << locale.toString(r.time, QStringLiteral("ddd d MMM HH:mm")) + QLatin1Char(' ') +
                     reminderKindName(r.kind) + QStringLiteral(" (%1)").arg(r.streak);
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<void> RemindersService::showSamples() {
    try {
        auto& sources = reminderSourcesPod();
        auto reading = sources.lessons();
        const ReminderLessons lessons = co_await reading;
        auto gathering = words(lessons.last);
        const ReminderWords reminderWords = co_await gathering;
        const Instant now = clockPod().now();
        const DaySet kept = KeptDays::keptDaysOf(StreakStatsCalculationsService::studiedDays(lessons.answered, now),
                                                 sources.freezeState().frozenDays);
        // The streak is raised to at least 2 for the samples: 0 becomes 2, while 5 stays 5.
        const std::int64_t streak =
            std::max<std::int64_t>(StreakStatsCalculationsService::calculateCurrentStreak(kept, now).length, 2);
        struct Sample {
            ReminderKind kind;
            std::int64_t daysAway;
            std::int64_t variant;
        };
        const Sample samples[] = {{ReminderKind::daily, 2, 0},      {ReminderKind::freezeKept, 2, 0},
                                  {ReminderKind::streakAlert, 1, 0}, {ReminderKind::lastCall, 1, 0},
                                  {ReminderKind::comeback, 3, 0},   {ReminderKind::comebackFinal, 2, 0},
                                  {ReminderKind::comeback, 5, 0},   {ReminderKind::daily, 1, 1},
                                  {ReminderKind::daily, 1, 4}};
        std::int64_t i = 0;
        for (const auto& s : samples) {
            // The nine samples arrive 8 seconds apart, the first after 10 seconds and the last
            // after 74. They take identifiers 200 to 208, which isOurs rejects, so a re-plan does
            // not withdraw them.
            PlannedReminder r{s.kind, now.addSeconds(10 + i * 8).toLocal(), streak, s.daysAway, s.variant};
            auto scheduling = schedule(kFirstSampleId + i, r, reminderWords);
            co_await scheduling;
            ++i;
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Showing sample reminders failed"), LogError(e));
    }
}

QCoro::Task<std::optional<std::int64_t>> RemindersService::usualMinutes() {
    try {
        auto reading = reminderSourcesPod().lessons();
        const ReminderLessons lessons = co_await reading;
        co_return SmartReminderTime::usualMinutes(lessons.answered);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Reading the usual practice time failed"), LogError(e));
    }
    // No answered lesson and a failed read look the same to the caller: both give none.
    co_return std::nullopt;
}

UsualPracticeMinutes::UsualPracticeMinutes() {
    try {
        // Passing this as the context object ends the connection when the object is destroyed. If
        // connecting fails, the first read below still takes place.
        connect(&keptDaysPod(), &KeptDays::changed, this, [this] {
            auto refreshing = refresh();
            (void)refreshing;
        });
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("reminders")).error(QStringLiteral("Following the kept days failed"), LogError(e));
    }
    auto refreshing = refresh();
    (void)refreshing;
}

QCoro::Task<void> UsualPracticeMinutes::refresh() {
    // Each refresh takes a number, and a result counts if no later refresh has started. If refresh
    // 1 finishes after refresh 2 began, 1 no longer equals generation_ and its value is dropped.
    const std::uint64_t generation = ++generation_;
    const QPointer<UsualPracticeMinutes> self(this);
    auto reading = remindersServiceProvider().usualMinutes();
    const auto minutes = co_await reading;
    // The pointer is tested first, because reading generation_ would touch a destroyed object.
    if (!self || generation != generation_) co_return;
    // The first result counts as a change even when it is none, so followers learn that loading
    // has finished.
    const bool differs = !loaded_ || minutes != value_;
    value_ = minutes;
    loaded_ = true;
    if (differs) emit changed();
}

}  // namespace tavirol
