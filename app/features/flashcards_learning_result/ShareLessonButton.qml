import QtQuick
import Tavirol

// The lesson share: a 64 × 64 outlined button with the share icon, enabled once the share
// data has loaded and while no share runs.
Rectangle {
    id: button
    required property FlashcardsLearningResultNotifier notifier
    width: 64
    height: 64
    radius: 20
    color: tap.pressed ? Theme.withOpacity(Theme.colors.primary, 0.08) : "transparent"
    border.color: Theme.colors.primary
    border.width: 2
    opacity: button.notifier.shareEnabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: I18n.t("common.actions.share")

    TintedIcon {
        anchors.centerIn: parent
        width: 26
        height: 26
        source: Assets.icon("share24")
        color: Theme.colors.primary
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        enabled: button.notifier.shareEnabled
        onClicked: button.notifier.shareLesson(button)
    }
}
