import QtQuick
import Tavirol

// Under a thin line: "Use my photo" with a switch; a change reports the new value.
Column {
    id: row
    objectName: "termAdditionOwnPhotoSwitch"
    property bool value: false
    signal switched(bool on)

    width: parent ? parent.width : 320
    spacing: 8

    Rectangle { width: row.width; height: 1; color: Theme.colors.outlineVariant }
    Item {
        width: row.width
        height: Math.max(label.implicitHeight, toggle.height)
        Text {
            id: label
            anchors { left: parent.left; right: toggle.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: I18n.t("termAddition.photo.useMyPhoto")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        AppSwitch {
            id: toggle
            objectName: "termAdditionOwnPhotoToggle"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            value: row.value
            onToggled: row.switched(!row.value)
        }
    }
}
