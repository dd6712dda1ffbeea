/*
 * Serves two pages: the reminder settings with their switches, permission banner and time row, and
 * the page that picks the hour. Both reach the profile through a port, whose live version forwards
 * to the application's services. The settings page stores no values; every source it follows leads
 * to one changed signal, after which QML reads the getters again. The time page does hold an hour
 * of its own, which reaches the profile only on save.
 */
#include "features/user_preferences/reminder_settings_view_model.h"

#include "core/navigation/app_navigation.h"
#include "features/user_preferences/reminder_time_format.h"
#include "features/user_preferences/settings_support.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/app_lifecycle.h"
#include "services/firebase/messaging_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/profile_service.h"
#include "shared/services/reminders/reminder_settings.h"
#include "shared/services/treats_service/treats_service.h"

#include <QPointer>
#include <algorithm>

namespace tavirol {

const Pod<ReminderPagePort> reminderPagePortPod([] { return std::make_shared<LiveReminderPagePort>(); });

// --- the live port ------------------------------------------------------------------------

LiveReminderPagePort::LiveReminderPagePort() {
    // Passes the profile service's signal on as the port's own, so the view models never connect
    // to the service directly.
    connect(&profileServicePod(), &ProfileService::changed, this, &ReminderPagePort::profileChanged);
}

std::int64_t LiveReminderPagePort::profileHour() const { return profileServicePod().notificationTime(); }

void LiveReminderPagePort::setNotificationTime(std::int64_t newTime, std::optional<std::int64_t> previousTime) {
    profileServicePod().setNotificationTime(newTime, previousTime);
}

QCoro::Task<bool> LiveReminderPagePort::requestNotificationPermission() {
    // The coroutine frame holds the service through this pointer, so it stays alive while the
    // permission request is pending.
    auto messaging = std::make_shared<MessagingService>();
    auto asking = messaging->requestNotificationPermission(NotificationPermissionSource::settings);
    co_return co_await std::move(asking);
}

void LiveReminderPagePort::reportReminderEnabled() {
    // Not awaited: turning notifications on does not depend on the outcome of the report.
    [[maybe_unused]] auto reporting = treatsServiceProvider().reportOnce(TreatEventType::reminderEnabled);
}

QCoro::Task<void> LiveReminderPagePort::showGoToAppSettingsDialog() {
    auto showing = appNavigationPod().showGoToAppSettingsDialog();
    co_await std::move(showing);
}

// --- the reminder settings page -----------------------------------------------------------

ReminderSettingsViewModel::ReminderSettingsViewModel(QObject* parent) : QObject(parent) {
    auto emitChanged = [this] { emit changed(); };
    followInterfaceLanguage(this, emitChanged);
    // Each source is followed in its own guarded call, so one that fails to connect does not keep
    // the others from being followed.
    guarded(log_, QStringLiteral("Following the reminder switches"),
            [&] { connect(&reminderSettingsProvider(), &ReminderSettingsNotifier::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the usual practice time"),
            [&] { connect(&reminderStatusSourcePod(), &ReminderStatusSource::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the permission"),
            [&] { connect(&hasNotificationsPermissionPod(), &HasNotificationsPermission::changed, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the profile"),
            [&] { connect(&reminderPagePortPod(), &ReminderPagePort::profileChanged, this, emitChanged); });
    guarded(log_, QStringLiteral("Following the foreground"), [&] {
        connect(&appLifecyclePod(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState s) {
            // The user may have changed the permission in the system settings while the
            // application was away, so it is read again on return. The result arrives through
            // HasNotificationsPermission::changed.
            if (s == AppLifecycleState::resumed) refreshPermission();
        });
    });
    guarded(log_, QStringLiteral("Reading the permission"), [this] {
        // The pointer is a parameter and not a capture. A coroutine lambda's captures live in the
        // closure object, which is a temporary here and gone after the first suspension, whereas
        // parameters are kept in the coroutine frame.
        [[maybe_unused]] auto reading = [](QPointer<ReminderSettingsViewModel> self) -> QCoro::Task<void> {
            try {
                auto value = hasNotificationsPermissionPod().value();
                co_await std::move(value);
            } catch (const std::exception& e) {
                DevLogger(QStringLiteral("reminder_settings_page")).error(QStringLiteral("Reading the permission failed"), e);
            }
            // Emitted after a failure as well, so the banner is worked out again from whatever is
            // then known.
            if (self) emit self->changed();
        }(QPointer<ReminderSettingsViewModel>(this));
    });
}

// Reads the permission once more as the page closes. The coroutine it starts uses nothing of this
// object, so it can finish after the destruction.
ReminderSettingsViewModel::~ReminderSettingsViewModel() { refreshPermission(); }

void ReminderSettingsViewModel::refreshPermission() {
    guarded(log_, QStringLiteral("Reading the permission again"), [] {
        [[maybe_unused]] auto reading = []() -> QCoro::Task<void> {
            try {
                auto refreshing = hasNotificationsPermissionPod().refresh();
                co_await std::move(refreshing);
            } catch (const std::exception& e) {
                DevLogger(QStringLiteral("reminder_settings_page")).error(QStringLiteral("Reading the permission failed"), e);
            }
        }();
    });
}

// The permission has three states: granted, denied and not yet known. Only a known denial shows
// the banner, so it does not flash up while the first read is pending.
bool ReminderSettingsViewModel::bannerShown() const {
    return guarded(log_, QStringLiteral("Reading the permission"),
                   [] { return hasNotificationsPermissionPod().current() == std::optional<bool>(false); }, false);
}

// A name that matches no setting reads as off, and so does a state that cannot be read.
bool ReminderSettingsViewModel::isOn(const QString& setting) const {
    return guarded(log_, QStringLiteral("Reading a reminder switch"), [&] {
        const auto s = reminderSettingFromName(setting);
        return s && reminderSettingsProvider().state().isOn(*s);
    }, false);
}

std::optional<int> ReminderSettingsViewModel::usualMinutes() const {
    return guarded(log_, QStringLiteral("Reading the usual practice time"),
                   [] { return reminderStatusSourcePod().state().usualPracticeMinutes; }, std::optional<int>());
}

// Names the usual practice time once there is one, and until then says that it is still being
// learned.
QString ReminderSettingsViewModel::smartDescription() const {
    if (const auto minutes = usualMinutes()) {
        return settings_support::text(QStringLiteral("notificationSettings.smart.usual"),
                                      {ReminderTimeFormat::reminderTime(*minutes)});
    }
    return settings_support::text(QStringLiteral("notificationSettings.smart.learning"));
}

// Both conditions are needed. With smart scheduling on but no usual time known, the row still
// shows the fixed hour and still opens the time page.
bool ReminderSettingsViewModel::timeRowSmart() const { return smartScheduling() && usualMinutes().has_value(); }

QString ReminderSettingsViewModel::timeDescription() const {
    if (timeRowSmart()) return settings_support::text(QStringLiteral("notificationSettings.time.smart"));
    const auto hour = guarded(log_, QStringLiteral("Reading the reminder hour"),
                              [] { return reminderPagePortPod().profileHour(); }, ProfileService::kDefaultNotificationTime);
    // The formatter takes minutes since midnight, so hour 18 is passed as 1080.
    return ReminderTimeFormat::reminderTime(static_cast<int>(hour * 60));
}

void ReminderSettingsViewModel::toggle(const QString& setting) {
    const auto s = reminderSettingFromName(setting);
    if (!s) return;
    // Worked out before the guarded call, from the same getter the page shows, so a press asks for
    // the opposite of what is on display.
    const bool next = !isOn(setting);
    guarded(log_, QStringLiteral("Changing a reminder switch"), [&] {
        settings_support::startLogged(reminderSettingsProvider().set(*s, next, ReminderSettingSource::settings),
                                      QStringLiteral("Changing the reminder switch ") + setting);
    });
}

void ReminderSettingsViewModel::turnOnNotifications() {
    guarded(log_, QStringLiteral("Turning notifications on"),
            [this] { settings_support::startLogged(turnOnNotificationsTask(), QStringLiteral("Turning notifications on")); });
}

// After a grant, the rest uses only the port and the permission, not this object, so it completes
// even if the page has closed meanwhile. A refusal needs the page to be still there.
QCoro::Task<void> ReminderSettingsViewModel::turnOnNotificationsTask() {
    QPointer<ReminderSettingsViewModel> self(this);
    auto& port = reminderPagePortPod();
    auto asking = port.requestNotificationPermission();
    const bool allowed = co_await std::move(asking);
    if (allowed) {
        port.reportReminderEnabled();
        // Sends the hour the profile already has, so the schedule is set without changing the
        // time. No previous time is given, unlike in ReminderTimeViewModel::save.
        port.setNotificationTime(port.profileHour(), std::nullopt);
        // The stored permission still holds the old answer; refreshing it is what takes the banner
        // away.
        auto refreshing = hasNotificationsPermissionPod().refresh();
        co_await std::move(refreshing);
        co_return;
    }
    // The dialog belongs to this page and must not appear over another one after the user has
    // left.
    if (!self) co_return;
    auto showing = port.showGoToAppSettingsDialog();
    co_await std::move(showing);
}

void ReminderSettingsViewModel::openTime() {
    // Matches timeDescription: while the row says that the time is smart, there is no fixed hour
    // to edit.
    if (timeRowSmart()) return;
    guarded(log_, QStringLiteral("Opening the reminder time"),
            [] { appNavigationPod().pushNamed(QStringLiteral("notificationsScheduleScreen")); });
}

// --- the reminder time page ---------------------------------------------------------------

ReminderTimeViewModel::ReminderTimeViewModel(QObject* parent) : QObject(parent) {
    resetToProfile();
    followInterfaceLanguage(this, [this] { emit saveLabelChanged(); });
    guarded(log_, QStringLiteral("Following the profile"), [this] {
        connect(&reminderPagePortPod(), &ReminderPagePort::profileChanged, this, &ReminderTimeViewModel::resetToProfile);
    });
}

// The shown hour becomes the profile's when the profile's hour is new; another change of the
// profile keeps an hour the user chose and has not saved.
void ReminderTimeViewModel::resetToProfile() {
    const auto hour = static_cast<int>(guarded(log_, QStringLiteral("Reading the reminder hour"),
                                               [] { return reminderPagePortPod().profileHour(); },
                                               ProfileService::kDefaultNotificationTime));
    // Compares with the last profile hour, not with the shown one. If the profile has 18 and the
    // user has picked 20, a change of another profile field still brings 18 and leaves the 20
    // alone; a new hour of 9 replaces it.
    if (profileHour_ == hour) return;
    profileHour_ = hour;
    // Typical after a save: the profile takes on the hour already shown, so there is nothing to
    // announce.
    if (hour_ == hour) return;
    hour_ = hour;
    emit hourChanged();
}

QString ReminderTimeViewModel::hourText() const { return ReminderTimeFormat::reminderTime(hour_ * 60); }

QString ReminderTimeViewModel::saveLabel() const {
    QString label = settings_support::text(QStringLiteral("common.actions.save"));
    // The check matters because label[0] needs at least one character.
    if (!label.isEmpty()) label[0] = label[0].toUpper();
    return label;
}

void ReminderTimeViewModel::setHour(int hour) {
    // Hours run from 6 to 24, so 3 becomes 6 and 25 becomes 24. Clamping before the comparison
    // means that pushing past an end already reached emits nothing.
    const int clamped = std::clamp(hour, 6, 24);
    if (clamped == hour_) return;
    hour_ = clamped;
    emit hourChanged();
}

void ReminderTimeViewModel::save() {
    guarded(log_, QStringLiteral("Saving the reminder hour"), [this] {
        auto& port = reminderPagePortPod();
        // The previous hour is read from the port at this moment, not from profileHour_. The page
        // is popped only afterwards, so an exception from this call leaves it open with the chosen
        // hour.
        port.setNotificationTime(hour_, port.profileHour());
        appNavigationPod().pop();
    });
}

}  // namespace tavirol
