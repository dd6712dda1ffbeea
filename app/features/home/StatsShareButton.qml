import QtQuick
import Tavirol

// Opens the progress-sharing screen.
Rectangle {
    id: button
    objectName: "statsShareButton"
    signal pressed()
    height: 56
    radius: 18
    color: press.pressed ? "#E9E3CB" : "#F4F0DE"
    Accessible.role: Accessible.Button
    Accessible.name: label.text

    Row {
        anchors.centerIn: parent
        spacing: 8
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("home_page.stats.share_progress")
            font.family: Theme.texts.bodyMedium.font.family
            font.pixelSize: Theme.texts.labelLarge.font.pixelSize
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: Assets.icon("share24")
            Accessible.ignored: true
        }
    }
    MouseArea {
        id: press
        anchors.fill: parent
        onClicked: button.pressed()
    }
}
