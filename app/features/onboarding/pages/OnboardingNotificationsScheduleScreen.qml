import QtQuick
import Tavirol

// When the daily reminder comes: smart (at the usual practice time) or at a fixed hour on a
// slider. The sky shows the hour; Continue stores the choice, asks for the notification
// permission and moves on.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingNotificationsScheduleScreen"
    readonly property OnboardingNotificationsScheduleModel pageModel: OnboardingNotificationsScheduleModel {}
    contentType: "primary"
    title: I18n.t("onboarding.notifications.scheduleScreen.title")
    showBackButton: true
    showSubmitButton: false

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: continueButton.top; bottomMargin: 16 }
        contentHeight: Math.max(height, column.implicitHeight)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: scroller.width
            spacing: 12
            leftPadding: 24
            rightPadding: 24
            OnboardingReminderModeCard {
                objectName: "reminderModeSmart"
                width: column.width - 48
                icon: "\u2728"
                title: I18n.t("onboarding.notifications.scheduleScreen.smart.title")
                badge: I18n.t("onboarding.notifications.scheduleScreen.smart.recommended")
                subtitle: I18n.t("onboarding.notifications.scheduleScreen.smart.subtitle")
                selected: page.pageModel.smart
                onTapped: page.pageModel.chooseSmart(true)
            }
            OnboardingReminderModeCard {
                objectName: "reminderModeFixed"
                width: column.width - 48
                icon: "\u23F0"
                title: I18n.t("onboarding.notifications.scheduleScreen.fixed.title")
                selected: !page.pageModel.smart
                trailingText: page.pageModel.hourLabel
                onTapped: page.pageModel.chooseSmart(false)
            }
            // the sky gives up its height first on a short page
            Item {
                id: skyBox
                width: column.width - 48
                readonly property real otherHeight: 2 * 100 + (slider.visible ? slider.height : 0) + 3 * column.spacing
                height: Math.max(0, Math.min(page.pageModel.compact ? 150 : 260, scroller.height - otherHeight))
                PracticeSkyStage {
                    id: sky
                    objectName: "reminderSky"
                    anchors.centerIn: parent
                    height: parent.height
                    width: Math.min(parent.width, height * 326 / 300)
                    hour: page.pageModel.skyHour
                    clip: true
                }
                // the sky's rounded corners (radius 16) on the page's colour
                CornerCover {
                    objectName: "reminderSkyCorners"
                    anchors.fill: sky
                    radius: 16
                    color: page.background
                }
            }
            DailyTimeSlider {
                id: slider
                objectName: "reminderHourSlider"
                visible: !page.pageModel.smart
                width: column.width - 48
                initialValue: page.pageModel.hour
                onHourPicked: hour => page.pageModel.setHour(hour)
            }
        }
    }

    AppButton {
        id: continueButton
        objectName: "reminderContinue"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 24; rightMargin: 24; bottomMargin: 48 }
        height: 64
        presets: ["filledOnPrimary", "minimumSize:64"]
        enabled: !page.pageModel.submitting
        text: I18n.tCapitalized("common.actions.continue")
        onClicked: page.pageModel.submit()
    }
}
