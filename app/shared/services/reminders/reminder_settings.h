#pragma once
// The user's five reminder switches: their defaults, their storage in the device's
// key-value preferences ("reminders_" + the switch's name, one boolean each) and the one
// place that changes them (ReminderSettingsNotifier::set). The planner asks isOn; the
// reminders service waits for `ready` and re-plans on `changed`.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <set>

namespace tavirol {

// In this order; the name is the stored and synchronised one.
enum class ReminderSetting { practice, smartScheduling, streakAlerts, freezeUsed, comebacks };
inline constexpr std::array<ReminderSetting, 5> kReminderSettings = {
    ReminderSetting::practice, ReminderSetting::smartScheduling, ReminderSetting::streakAlerts,
    ReminderSetting::freezeUsed, ReminderSetting::comebacks};
QString reminderSettingName(ReminderSetting s);
std::optional<ReminderSetting> reminderSettingFromName(const QString& name);
bool reminderSettingDefault(ReminderSetting s);

// Where a change comes from.
enum class ReminderSettingSource { onboarding, settings, sync };
QString reminderSettingSourceName(ReminderSettingSource s);

// The switches as the set of those that differ from their default (empty: all defaults).
class ReminderSettings {
public:
    ReminderSettings() = default;
    bool isOn(ReminderSetting s) const { return reminderSettingDefault(s) != changed_.contains(s); }
    bool smartScheduling() const { return isOn(ReminderSetting::smartScheduling); }
    ReminderSettings withSetting(ReminderSetting s, bool on) const;
    const std::set<ReminderSetting>& changedFromDefaults() const { return changed_; }
    // "ReminderSettings(practice: true, smartScheduling: false, ...)"
    QString toString() const;
    bool operator==(const ReminderSettings&) const = default;

private:
    std::set<ReminderSetting> changed_;
};

// The stored switches. Loading reads the preferences at construction (they are read
// synchronously), so `ready` has always ended; a failed read is logged and leaves all
// defaults. `changed` follows every new state.
class ReminderSettingsNotifier : public QObject {
    Q_OBJECT
public:
    ReminderSettingsNotifier();
    const ReminderSettings& state() const { return state_; }
    bool isReady() const { return ready_; }
    // Completes once the stored switches are loaded.
    QCoro::Task<void> ready();
    // Logs "reminder_setting_changed" for every call; stores and publishes only a change.
    QCoro::Task<void> set(ReminderSetting setting, bool on,
                          ReminderSettingSource source = ReminderSettingSource::settings);

    static QString storageKey(ReminderSetting s) { return QStringLiteral("reminders_") + reminderSettingName(s); }

signals:
    void changed();

private:
    void load();

    ReminderSettings state_;
    bool ready_ = false;
    DevLogger log_{QStringLiteral("reminder_settings")};
};

extern const Pod<ReminderSettingsNotifier> reminderSettingsProvider;

}  // namespace tavirol
