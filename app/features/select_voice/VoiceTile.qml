import QtQuick
import Tavirol

// One voice: its person-like name and a radio mark; a tap selects it and plays its sample.
Rectangle {
    id: tile
    objectName: "voiceTile_" + voiceId
    property string voiceId
    property string name
    property bool selected
    signal tapped()
    implicitHeight: 56
    color: Theme.colors.surface

    Text {
        objectName: "voiceName"
        anchors { left: parent.left; right: mark.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        text: tile.name
        elide: Text.ElideRight
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurface
    }
    AppRadioButton {
        id: mark
        objectName: "voiceRadio"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        selected: tile.selected
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 0.5
        color: Theme.colors.outlineVariant
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
