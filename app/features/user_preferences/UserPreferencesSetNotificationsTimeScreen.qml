import QtQuick
import Tavirol

// The reminder time: the chosen hour in large type, the sky of that hour, the hour slider
// (6 to 24) and Save. Going back stores nothing.
Rectangle {
    id: page
    objectName: "userPreferencesSetNotificationsTimeScreen"
    color: Theme.pageBackground

    ReminderTimeViewModel {
        id: model
        onHourChanged: slider.show(model.hour)
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("onboarding.notifications.scheduleScreen.title")
        showBackButton: true
    }

    Column {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; topMargin: 16 }
        anchors.leftMargin: Theme.sizes.screenPaddingHorizontal
        anchors.rightMargin: Theme.sizes.screenPaddingHorizontal
        spacing: 20

        Text {
            objectName: "reminderHourText"
            width: body.width
            horizontalAlignment: Text.AlignHCenter
            text: model.hourText
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
        }

        Item {
            width: body.width
            height: Math.min(360, body.width * 300 / 326)
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: "transparent"
                clip: true
                PracticeSkyStage {
                    anchors.fill: parent
                    hour: model.hour
                }
            }
        }

        DailyTimeSlider {
            id: slider
            width: body.width
            initialValue: model.hour
            trackColor: Theme.colors.outlineVariant
            labelColor: Theme.colors.onSurfaceVariant
            onHourPicked: (hour) => model.setHour(hour)
        }
    }

    AppButton {
        objectName: "saveReminderTimeButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.sizes.screenPaddingHorizontal }
        anchors.bottomMargin: 24
        presets: ["filledPrimary"]
        text: model.saveLabel
        onClicked: model.save()
    }
}
