import QtQuick
import Tavirol

// The failure of reading, parsing or the template, in the error colours.
Rectangle {
    id: box
    objectName: "importErrorBox"
    property string message
    visible: message.length > 0
    height: visible ? label.implicitHeight + 24 : 0
    radius: 8
    color: Theme.withOpacity(Theme.colors.error, 0.12)
    Row {
        x: 12
        y: 12
        spacing: 8
        ImageAsset {
            width: 12
            height: 12
            y: 3
            source: Assets.icon("warning12")
        }
        Text {
            id: label
            width: box.width - 44
            wrapMode: Text.Wrap
            text: box.message
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.error
        }
    }
}
