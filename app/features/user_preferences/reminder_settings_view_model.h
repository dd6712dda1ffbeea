#pragma once
// The reminder pages.
// - ReminderSettingsViewModel: the five reminder switches (ReminderSettingsNotifier), the
//   banner that offers to turn notifications on (only while the permission is known to be
//   refused), the smart-timing description and the reminder-time row, which is dimmed and
//   inert only while smart timing is on and a usual practice time is known. The permission
//   is read again when the application comes back to the foreground and when the page
//   closes.
// - ReminderTimeViewModel: the hour of the daily reminder (6 to 24), starting from the
//   profile's hour and following it when it changes; Save stores the new hour with the
//   previous one and closes the page, leaving by the back button stores nothing.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

namespace tavirol {

// What the reminder pages need of the profile, the push permission, the treats and the
// navigation.
class ReminderPagePort : public QObject {
    Q_OBJECT
public:
    virtual std::int64_t profileHour() const = 0;
    virtual void setNotificationTime(std::int64_t newTime, std::optional<std::int64_t> previousTime) = 0;
    // True when notifications were authorised and a push token saved.
    virtual QCoro::Task<bool> requestNotificationPermission() = 0;
    // The one-time reward for turning reminders on.
    virtual void reportReminderEnabled() = 0;
    // The dialog that offers to open the system settings; completes when it closes.
    virtual QCoro::Task<void> showGoToAppSettingsDialog() = 0;

signals:
    void profileChanged();
};

class LiveReminderPagePort final : public ReminderPagePort {
    Q_OBJECT
public:
    LiveReminderPagePort();
    std::int64_t profileHour() const override;
    void setNotificationTime(std::int64_t newTime, std::optional<std::int64_t> previousTime) override;
    QCoro::Task<bool> requestNotificationPermission() override;
    void reportReminderEnabled() override;
    QCoro::Task<void> showGoToAppSettingsDialog() override;
};

extern const Pod<ReminderPagePort> reminderPagePortPod;

class ReminderSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY changed)
    Q_PROPERTY(bool practice READ practice NOTIFY changed)
    Q_PROPERTY(bool smartScheduling READ smartScheduling NOTIFY changed)
    Q_PROPERTY(bool streakAlerts READ streakAlerts NOTIFY changed)
    Q_PROPERTY(bool freezeUsed READ freezeUsed NOTIFY changed)
    Q_PROPERTY(bool comebacks READ comebacks NOTIFY changed)
    Q_PROPERTY(QString smartDescription READ smartDescription NOTIFY changed)
    Q_PROPERTY(bool timeRowSmart READ timeRowSmart NOTIFY changed)
    Q_PROPERTY(QString timeDescription READ timeDescription NOTIFY changed)
public:
    explicit ReminderSettingsViewModel(QObject* parent = nullptr);
    ~ReminderSettingsViewModel() override;

    bool bannerShown() const;
    bool practice() const { return isOn(QStringLiteral("practice")); }
    bool smartScheduling() const { return isOn(QStringLiteral("smartScheduling")); }
    bool streakAlerts() const { return isOn(QStringLiteral("streakAlerts")); }
    bool freezeUsed() const { return isOn(QStringLiteral("freezeUsed")); }
    bool comebacks() const { return isOn(QStringLiteral("comebacks")); }
    QString smartDescription() const;
    bool timeRowSmart() const;
    QString timeDescription() const;

    // A tap on the switch of the setting (its stored name): sets the opposite value.
    Q_INVOKABLE void toggle(const QString& setting);
    // The banner's switch.
    Q_INVOKABLE void turnOnNotifications();
    // The reminder-time row; nothing while it is in smart mode.
    Q_INVOKABLE void openTime();

    QCoro::Task<void> turnOnNotificationsTask();

signals:
    void changed();

private:
    bool isOn(const QString& setting) const;
    std::optional<int> usualMinutes() const;
    void refreshPermission();

    DevLogger log_{QStringLiteral("reminder_settings_page")};
};

class ReminderTimeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int hour READ hour NOTIFY hourChanged)
    Q_PROPERTY(QString hourText READ hourText NOTIFY hourChanged)
    // "common.actions.save" with its first letter capitalised.
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY saveLabelChanged)
public:
    explicit ReminderTimeViewModel(QObject* parent = nullptr);

    int hour() const { return hour_; }
    QString hourText() const;
    QString saveLabel() const;
    Q_INVOKABLE void setHour(int hour);
    // Stores the chosen hour (with the profile's as the previous one) and closes the page.
    Q_INVOKABLE void save();

signals:
    void hourChanged();
    void saveLabelChanged();

private:
    void resetToProfile();

    int hour_ = 11;
    std::optional<int> profileHour_;  // the profile's hour last seen
    DevLogger log_{QStringLiteral("reminder_settings_page")};
};

}  // namespace tavirol
