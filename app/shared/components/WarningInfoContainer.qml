import QtQuick
import Tavirol

// A warning box in the error-container colour with an error-coloured border.
Rectangle {
    id: box
    objectName: "warningInfoContainer"
    property string title
    property string description
    property Component icon: null
    property real cornerRadius: 12
    radius: cornerRadius
    color: Theme.colors.errorContainer
    border.color: Theme.colors.error
    border.width: 1
    implicitWidth: 326
    implicitHeight: row.implicitHeight + 24

    Row {
        id: row
        anchors { left: parent.left; leftMargin: 12; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 0
        Loader {
            id: iconLoader
            sourceComponent: box.icon
            visible: box.icon !== null
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: box.icon ? 24 : 0; height: 1 }
        Column {
            // The icon's own width and the 24 after it: wider icons (a pair of flags) too.
            width: row.width - (box.icon ? iconLoader.width + 24 : 0)
            spacing: 4
            Text {
                objectName: "warningTitle"
                width: parent.width
                text: box.title
                font.family: Theme.texts.bodySmall.font.family
                font.pixelSize: Theme.texts.bodySmall.font.pixelSize
                font.bold: true
                color: Theme.colors.onErrorContainer
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "warningDescription"
                width: parent.width
                text: box.description
                font: Theme.texts.bodySmall.font
                lineHeight: 1.0
                color: Theme.colors.onErrorContainer
                wrapMode: Text.Wrap
            }
        }
    }
}
