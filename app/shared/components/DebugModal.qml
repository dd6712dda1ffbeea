pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sheet of the debug menu: one button per action. `actions` holds objects with a
// `label` and an `action` function.
Column {
    id: modal
    objectName: "debugModal"
    property var actions: []
    spacing: 8
    width: parent ? parent.width : 390
    padding: 16

    Repeater {
        model: modal.actions
        delegate: AppButton {
            required property var modelData
            required property int index
            objectName: "debugAction_" + index
            width: modal.width - 2 * modal.padding
            presets: ["filledTertiary", "minimumSize:48"]
            text: modelData.label
            onClicked: if (modelData.action) modelData.action()
        }
    }
}
