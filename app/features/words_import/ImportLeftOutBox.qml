pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The rows or lines of the input that give no word, a line per reason with their numbers.
Column {
    id: box
    objectName: "importLeftOutBox"
    property var groups: []
    visible: groups.length > 0
    spacing: 4

    Repeater {
        model: box.groups
        delegate: Text {
            id: group
            required property var modelData
            required property int index
            objectName: "importLeftOut_" + group.index
            width: box.width
            wrapMode: Text.Wrap
            text: I18n.tArgs(String(group.modelData.key), [String(group.modelData.numbers)])
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
}
