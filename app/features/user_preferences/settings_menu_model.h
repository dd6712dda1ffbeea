#pragma once
// SettingsMenuModel: the settings menu under the learning group (which SettingsLearningGroup
// draws): sound, general, account and about, each a title and its rows. Every row says its
// title, value, trailing mark ("chevron", "externalLink" or "none") and is run by its id.
// Which rows show and every value are decided here:
// - reminders: no value while the notification permission is unknown; "…remindersOff"
//   when it is refused or the practice, streak, freeze and comeback reminders are all off;
//   the practice time when that reminder is on (the usual time when smart scheduling knows
//   one, else the profile's hour); otherwise no value. Coming back from the reminder page
//   reads the permission again.
// - interface language: only when it may be chosen; the language whose locale equals the
//   current one exactly, else "English".
// - link account: only for an anonymous account (or nobody), first in its group.
// - debug actions: only when the profile tab has a debug action.
// Outside links open through the UrlLauncher; one that cannot be opened gives the info
// toast "common.errors.couldNotLaunchUrl" with the address.
#include "features/user_preferences/user_preferences_ports.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tavirol {

class SettingsMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(bool hasDebugAction READ hasDebugAction NOTIFY changed)
public:
    explicit SettingsMenuModel(QObject* parent = nullptr);
    ~SettingsMenuModel() override;

    QVariantList groups() const;
    bool hasDebugAction() const { return static_cast<bool>(debugAction_); }
    // The debug menu's opener; none for ordinary users.
    void setDebugAction(std::function<void()> action);

    // A tap on the row of the id: the selection haptic, then the row's action.
    Q_INVOKABLE void activate(const QString& rowId);
    // Opens an outside address; false when it could not be opened (the toast shows).
    bool launchUrl(const QString& address);

    // The reminder row's value: empty for none, else the translated text.
    static QString remindersValueFor(std::optional<bool> permission, const ReminderMenuState& reminders,
                                     std::int64_t profileHour);
    QString remindersValue() const;
    QString languageValue() const;
    // The name of the interface language whose locale is exactly this one, else "English".
    static QString languageValueFor(const UiLocale& locale);
    bool languageRowShown() const;
    bool anonymous() const;

signals:
    void changed();

private:
    void watch();
    void refreshPermission();
    void onNavigationChanged();

    std::function<void()> debugAction_;
    bool awaitingReminders_ = false;
    DevLogger log_{QStringLiteral("settings_menu")};
};

}  // namespace tavirol
