pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sheet of the debug menu: the title "Debug actions" and one full-width button (64
// high) per action, in list order. `actions` holds objects with a `label` and an `action`
// function. Taller than `maxHeight`, the buttons scroll under the title.
Column {
    id: modal
    objectName: "debugModal"
    property var actions: []
    // 0: as tall as the content.
    property real maxHeight: 0
    spacing: 12
    width: parent ? parent.width : 390
    padding: 16

    Text {
        objectName: "debugModalTitle"
        width: modal.width - 2 * modal.padding
        text: "Debug actions"
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }

    Flickable {
        objectName: "debugModalScroll"
        width: modal.width - 2 * modal.padding
        height: modal.maxHeight > 0 ? Math.min(buttons.height, modal.maxHeight) : buttons.height
        contentHeight: buttons.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: buttons
            width: parent.width
            spacing: 8
            Repeater {
                model: modal.actions
                delegate: AppButton {
                    required property var modelData
                    required property int index
                    objectName: "debugAction_" + index
                    width: buttons.width
                    height: 64
                    presets: ["filledTertiary", "minimumSize:64"]
                    text: modelData.label
                    onClicked: if (modelData.action) modelData.action()
                }
            }
        }
    }
}
