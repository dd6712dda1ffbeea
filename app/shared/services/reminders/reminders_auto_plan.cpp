/*
 * Connects the values that reminders depend on to replanSoon of the reminders service. The
 * constructor sets up notifications, subscribes to each source, asks for a first plan and asks
 * again once the remote configuration is ready. Where a source's signal covers more than reminders
 * need, the last value seen is remembered and compared, so unrelated changes cause no re-plan.
 */
#include "shared/services/reminders/reminders_auto_plan.h"

#include "base/session/current_user.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/messaging_service.h"
#include "services/firebase/remote_config.h"
#include "services/local_notifications/local_notifications_service.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/reminders/reminder_settings.h"
#include "shared/services/reminders/reminders_service.h"
#include "shared/services/streak_freeze_service.h"
#include "shared/services/words_service.h"

#include <QPointer>

namespace tavirol {

namespace {

void replanRemindersSoon() { remindersServiceProvider().replanSoon(); }

// The wait may outlast the owner; QPointer is then null and nothing is re-planned.
QCoro::Task<void> replanWhenRemoteConfigReady(QPointer<RemindersAutoPlan> owner) {
    auto config = remoteConfigPod.get();
    auto waiting = config->ready();
    co_await waiting;
    if (owner) replanRemindersSoon();
}

// Calls `onChange` when `read` gives a value other than the last one seen.
template <class Source, class Signal, class Read>
void onReminderInputChange(QObject* owner, Source* source, Signal signal, Read read, std::function<void()> onChange) {
    // Read at connection time, so a first signal that brings the same value is ignored. The value
    // is shared because the connected lambda cannot alter its own captures, and it is updated
    // before onChange so that a nested signal compares with the new one.
    auto last = std::make_shared<decltype(read())>(read());
    QObject::connect(source, signal, owner, [last, read, onChange] {
        auto now = read();
        if (now == *last) return;
        *last = now;
        onChange();
    });
}

}  // namespace

RemindersAutoPlan::RemindersAutoPlan() {
    const DevLogger log(QStringLiteral("reminders"));
    auto service = remindersServiceProvider.get();
    auto& notifications = localNotificationsServicePod();
    // Set before init starts, so the handler is in place for whatever init reports.
    notifications.setOnOpened(&ReminderLaunch::handle);
    cloud_support::startDetached(notifications.init(), log, QStringLiteral("Initialising local notifications failed"));

    connect(&keptDaysPod(), &KeptDays::changed, this, &replanRemindersSoon);
    auto* profile = &profileServicePod();
    onReminderInputChange(this, profile, &ProfileService::changed, [profile] { return profile->notificationTime(); }, &replanRemindersSoon);
    connect(&reminderSettingsProvider(), &ReminderSettingsNotifier::changed, this, &replanRemindersSoon);
    auto* words = &wordsServicePod();
    // Only the step from not loaded to loaded re-plans; word edits in a loaded deck do not. A deck
    // that is unloaded and loaded again counts anew.
    auto deckLoaded = std::make_shared<bool>(words->isDeckLoaded());
    connect(words, &WordsService::changed, this, [words, deckLoaded] {
        const bool loaded = words->isDeckLoaded();
        if (loaded && !*deckLoaded) replanRemindersSoon();
        *deckLoaded = loaded;
    });
    auto* freezes = &streakFreezeServicePod();
    onReminderInputChange(this, freezes, &StreakFreezeService::changed, [freezes] { return freezes->state().held; }, &replanRemindersSoon);
    auto* user = &currentUserPod();
    onReminderInputChange(this, user, &CurrentUser::changed, [user] { return user->uid(); }, &replanRemindersSoon);
    auto* permission = &hasNotificationsPermissionPod();
    // An unknown permission counts as not granted, so the first true re-plans. Losing the
    // permission is only recorded, which lets a later grant re-plan again.
    auto granted = std::make_shared<bool>(permission->current().value_or(false));
    connect(permission, &HasNotificationsPermission::changed, this, [granted](bool allowed) {
        if (allowed && !*granted) replanRemindersSoon();
        *granted = allowed;
    });
    service->replanSoon();
    cloud_support::startDetached(replanWhenRemoteConfigReady(QPointer<RemindersAutoPlan>(this)), log,
                                 QStringLiteral("Waiting for remote configuration failed"));
}

// The shared_ptr<void> still destroys a RemindersAutoPlan correctly, as it keeps the deleter of
// the real type. The connections last as long as the caller holds it.
std::shared_ptr<void> remindersAutoPlanProvider() { return std::make_shared<RemindersAutoPlan>(); }

}  // namespace tavirol
