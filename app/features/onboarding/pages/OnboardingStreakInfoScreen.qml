import QtQuick
import Tavirol

// The first streak day: a high five with the mascot, then the paw-stamp week with today
// stamped. Continue shows only after the high five; the page cannot be left backwards.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingStreakInfoScreen"
    readonly property OnboardingStreakInfoModel pageModel: OnboardingStreakInfoModel {}
    contentType: "surface"
    showBackButton: false
    showSubmitButton: page.pageModel.started

    // before the high five
    Item {
        id: before
        objectName: "streakBefore"
        anchors.fill: parent
        opacity: page.pageModel.started ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 350 } }
        Column {
            id: beforeTexts
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24 }
            spacing: 8
            Text {
                objectName: "streakHighFiveTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("onboarding.streak_info.high_five_title")
                font.family: Theme.texts.displayLarge.font.family
                font.weight: Theme.texts.displayLarge.font.weight
                font.pixelSize: 52
                color: page.foreground
            }
            Text {
                objectName: "streakTapToStart"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("onboarding.streak_info.tap_to_start")
                font: Theme.texts.titleSmall.font
                color: Theme.withOpacity(page.foreground, 0.8)
            }
        }
        OnboardingHighFive {
            anchors { left: parent.left; right: parent.right; top: beforeTexts.bottom; bottom: parent.bottom; topMargin: 16 }
            enabled: !page.pageModel.started
            highFive: () => page.pageModel.highFive()
            onDone: page.pageModel.start()
        }
    }

    // after the high five
    Item {
        id: after
        objectName: "streakAfter"
        anchors.fill: parent
        opacity: page.pageModel.started ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 350 } }
        Loader {
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: message.top; bottomMargin: 16 }
            active: page.pageModel.started
            sourceComponent: StreakPawStage {
                streak: 1
                previousStreak: 0
                stampToday: true
                label: I18n.t("onboarding.lesson.results.streakTitle")
            }
        }
        Text {
            id: message
            objectName: "streakMessage"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32; rightMargin: 32; bottomMargin: 24 }
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("onboarding.streak_info.message")
            font: Theme.texts.titleSmall.font
            color: page.foreground
        }
    }
}
