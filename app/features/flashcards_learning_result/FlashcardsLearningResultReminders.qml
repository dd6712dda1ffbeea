import QtQuick
import Tavirol

// The reminder offer: the title, the mascot asking, and a switch (always off) that asks for
// the notification permission and then moves on. The switch is off-limits while it asks.
Item {
    id: step
    objectName: "resultReminders"
    required property FlashcardsLearningResultNotifier notifier

    Column {
        x: 32
        y: Theme.sizes.screenPaddingTop + 16
        width: step.width - 64
        spacing: 24

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.t("learning_results.reminders.title")
            font: Theme.texts.displayLarge.font
            renderType: Theme.texts.displayLarge.renderType
            color: Theme.colors.onSurface
        }
        Rectangle {
            width: parent.width
            height: width
            radius: 24
            color: Theme.colors.surface
            clip: true
            ImageAsset {
                anchors.fill: parent
                anchors.margins: 8
                source: Assets.image("mascotRequestNotifications")
            }
        }
        Row {
            width: parent.width
            spacing: 12
            Text {
                width: parent.width - toggle.width - 12
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: I18n.t("learning_results.reminders.enable_toggle")
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
            }
            AppSwitch {
                id: toggle
                objectName: "reminderSwitch"
                anchors.verticalCenter: parent.verticalCenter
                value: false
                disabled: step.notifier.permissionBusy
                onToggled: step.notifier.togglePermissions()
            }
        }
    }
}
