import QtQuick
import Tavirol

// A button's label with a drawn icon (LineIcon) beside its text (after it unless `iconFirst`); a small
// progress indicator takes the icon's place while `busy`.
Row {
    id: label
    property string text: ""
    property string icon: ""
    property color color: Theme.colors.onPrimary
    property bool busy: false
    property bool iconFirst: false
    spacing: 8
    layoutDirection: label.iconFirst ? Qt.LeftToRight : Qt.RightToLeft

    Item {
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        visible: label.icon !== "" || label.busy
        LineIcon {
            width: 20
            height: 20
            visible: !label.busy && label.icon !== ""
            name: label.icon
            color: label.color
        }
        Loading {
            anchors.centerIn: parent
            visible: label.busy
            size: 20
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        font: Theme.texts.labelLarge.font
        color: label.color
    }
}
