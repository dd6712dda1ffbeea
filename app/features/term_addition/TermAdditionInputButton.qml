import QtQuick
import Tavirol

// A full-width filled button of the add-term form's other inputs (dictation, photo): an
// icon and a one-line label that shrinks to fit. The icon goes in as the button's child
// and is centred in a square of `iconSize`; it draws itself in `contentColor`.
Rectangle {
    id: button
    objectName: "termAdditionInputButton"
    property string label
    property bool compact: false
    readonly property real iconSize: compact ? 20 : 24
    readonly property color contentColor: Theme.colors.onPrimary
    default property alias icon: iconSlot.data
    signal pressed()

    implicitWidth: parent ? parent.width : 320
    implicitHeight: compact ? 48 : 56
    radius: height / 2
    color: area.pressed ? Qt.darker(Theme.colors.primary, 1.1) : Theme.colors.primary
    Accessible.role: Accessible.Button
    Accessible.name: button.label
    Accessible.onPressAction: button.pressed()

    Row {
        id: content
        anchors.centerIn: parent
        width: Math.min(implicitWidth, button.width - 32)
        spacing: 8
        Item {
            id: iconSlot
            width: button.iconSize
            height: button.iconSize
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "termAdditionInputButtonLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, button.width - 32 - button.iconSize - content.spacing)
            text: button.label
            color: button.contentColor
            font: Theme.buttonStyle(["filledPrimary"], "filled", Theme.fontLocale).font
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            elide: Text.ElideNone
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.pressed()
    }
}
