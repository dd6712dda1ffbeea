/*
 * Holds the reminder switches as differences from their defaults and ties them to the key-value
 * store. The notifier loads them in its constructor; after that, set logs the call, replaces the
 * state, emits changed and writes the value last. The names returned here are also part of the
 * storage keys, so renaming one loses the stored choice.
 */
#include "shared/services/reminders/reminder_settings.h"

#include "platform/key_value_store.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_support.h"

#include <QStringList>

namespace tavirol {

const Pod<ReminderSettingsNotifier> reminderSettingsProvider([] { return std::make_shared<ReminderSettingsNotifier>(); });

QString reminderSettingName(ReminderSetting s) {
    switch (s) {
        case ReminderSetting::practice: return QStringLiteral("practice");
        case ReminderSetting::smartScheduling: return QStringLiteral("smartScheduling");
        case ReminderSetting::streakAlerts: return QStringLiteral("streakAlerts");
        case ReminderSetting::freezeUsed: return QStringLiteral("freezeUsed");
        case ReminderSetting::comebacks: return QStringLiteral("comebacks");
    }
    return {};
}

std::optional<ReminderSetting> reminderSettingFromName(const QString& name) {
    for (const auto s : kReminderSettings)
        if (reminderSettingName(s) == name) return s;
    return std::nullopt;
}

// A switch without a stored value follows this at each start, so changing a default also changes
// it for users who never touched that switch.
bool reminderSettingDefault(ReminderSetting s) { return s != ReminderSetting::smartScheduling; }

QString reminderSettingSourceName(ReminderSettingSource s) {
    switch (s) {
        case ReminderSettingSource::onboarding: return QStringLiteral("onboarding");
        case ReminderSettingSource::settings: return QStringLiteral("settings");
        case ReminderSettingSource::sync: return QStringLiteral("sync");
    }
    return {};
}

ReminderSettings ReminderSettings::withSetting(ReminderSetting s, bool on) const {
    ReminderSettings next = *this;
    // Keeps changed_ to real differences, which isOn and the comparison of two states depend on.
    // smartScheduling is off by default: turning it on inserts it, and turning it off again erases
    // it, which equals a state never changed.
    if (on == reminderSettingDefault(s)) next.changed_.erase(s);
    else next.changed_.insert(s);
    return next;
}

QString ReminderSettings::toString() const {
    QStringList parts;
    for (const auto s : kReminderSettings)
        parts << reminderSettingName(s) + QStringLiteral(": ") + (isOn(s) ? QStringLiteral("true") : QStringLiteral("false"));
    return QStringLiteral("ReminderSettings(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

ReminderSettingsNotifier::ReminderSettingsNotifier() { load(); }

void ReminderSettingsNotifier::load() {
    try {
        auto& store = keyValueStorePod();
        // Filled apart from state_, so a read that throws halfway leaves all defaults rather than
        // a mix.
        ReminderSettings loaded;
        for (const auto s : kReminderSettings) {
            const std::optional<bool> stored = store.getBool(storageKey(s));
            if (stored && *stored != reminderSettingDefault(s)) loaded = loaded.withSetting(s, *stored);
        }
        state_ = loaded;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Reading reminder settings failed"), LogError(e));
    }
    // Set after a failed read as well, so isReady does not stay false because of a storage error.
    ready_ = true;
}

QCoro::Task<void> ReminderSettingsNotifier::ready() { co_return; }

QCoro::Task<void> ReminderSettingsNotifier::set(ReminderSetting setting, bool on, ReminderSettingSource source) {
    try {
        // Not awaited, so the switch does not wait for analytics, and an exception on starting it
        // does not stop the change.
        cloud_support::startDetached(analyticsServicePod().logReminderSettingChanged(on, reminderSettingName(setting),
                                                                                     reminderSettingSourceName(source)),
                                     log_, QStringLiteral("Logging a reminder setting failed"));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Logging a reminder setting failed"), LogError(e));
    }
    auto loading = ready();
    co_await loading;
    if (state_.isOn(setting) == on) co_return;
    // The new state must be in place before the signal, because listeners read it through state().
    // The write comes afterwards: if it fails, the new state holds for this run, and the next
    // start reads what the store still has.
    state_ = state_.withSetting(setting, on);
    emit changed();
    try {
        keyValueStorePod().setBool(storageKey(setting), on);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Saving reminder settings failed"), LogError(e));
    }
}

}  // namespace tavirol
