import QtQuick
import Tavirol

// The reminder settings: the banner that turns notifications on (only while they are known
// to be refused), then the practice, streak and comeback reminders with the reminder time.
UserPreferencesPage {
    id: page
    objectName: "notificationSettingsScreen"
    title: I18n.t("userPreferences.reminders.title")
    readonly property real sectionWidth: page.width - 2 * Theme.sizes.screenPaddingHorizontal

    ReminderSettingsViewModel { id: model }

    Rectangle {
        objectName: "notificationsOffBanner"
        visible: model.bannerShown
        width: page.sectionWidth
        height: bannerTile.height
        radius: 16
        color: Theme.withOpacity(Theme.colors.error, 0.08)
        UserPreferencesTile {
            id: bannerTile
            objectName: "notificationsOffTile"
            title: I18n.t("notificationSettings.phoneOff.title")
            description: I18n.t("notificationSettings.phoneOff.description")
            value: false
            onTapped: model.turnOnNotifications()
        }
    }

    Section {
        width: page.sectionWidth
        title: I18n.t("notificationSettings.practice.section")
        SettingsBox {
            UserPreferencesTile {
                objectName: "reminder_practice"
                title: I18n.t("notificationSettings.practice.label")
                description: I18n.t("notificationSettings.practice.description")
                value: model.practice
                divider: true
                onTapped: model.toggle("practice")
            }
            UserPreferencesTile {
                objectName: "reminder_smartScheduling"
                title: I18n.t("notificationSettings.smart.label")
                description: model.smartDescription
                value: model.smartScheduling
                divider: true
                onTapped: model.toggle("smartScheduling")
            }
            UserPreferencesTile {
                objectName: "reminderTimeTile"
                title: I18n.t("notificationSettings.time.label")
                description: model.timeDescription
                action: "arrow"
                opacity: model.timeRowSmart ? 0.4 : 1
                enabled: !model.timeRowSmart
                onTapped: model.openTime()
            }
        }
    }

    Section {
        width: page.sectionWidth
        title: I18n.t("notificationSettings.streak.section")
        SettingsBox {
            UserPreferencesTile {
                objectName: "reminder_streakAlerts"
                title: I18n.t("reminders.channel.streak.name")
                description: I18n.t("notificationSettings.streakAlerts.description")
                value: model.streakAlerts
                divider: true
                onTapped: model.toggle("streakAlerts")
            }
            UserPreferencesTile {
                objectName: "reminder_freezeUsed"
                title: I18n.t("notificationSettings.freezeUsed.label")
                description: I18n.t("notificationSettings.freezeUsed.description")
                value: model.freezeUsed
                onTapped: model.toggle("freezeUsed")
            }
        }
    }

    Section {
        width: page.sectionWidth
        title: I18n.t("notificationSettings.comebacks.section")
        SettingsBox {
            UserPreferencesTile {
                objectName: "reminder_comebacks"
                title: I18n.t("notificationSettings.comebacks.label")
                description: I18n.t("notificationSettings.comebacks.description")
                value: model.comebacks
                onTapped: model.toggle("comebacks")
            }
        }
    }
}
