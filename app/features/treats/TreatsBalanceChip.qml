import QtQuick
import Tavirol

// The balance in the app bar: a pill with the treat star and the grouped balance; one
// accessibility element with the plain digits. No tap action.
Rectangle {
    id: chip
    objectName: "treatsBalanceChip"
    property string text
    property string accessibleLabel
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 34
    radius: height / 2
    color: Theme.colors.surfaceContainerHighest
    Accessible.role: Accessible.StaticText
    Accessible.name: chip.accessibleLabel
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        ImageAsset {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: Assets.icon("treatStarPlain")
        }
        Text {
            objectName: "treatsBalanceText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
    }
}
