pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The shared progress bar: an optional label, a gap of 4, and the bar over its track. A
// change of value slides the bar (800 ms, ease in-out) and flashes it green when it grew,
// red when it shrank or when the controller reports a failure; the flash swells it by 2.
Column {
    id: bar
    objectName: "progressBar"
    property int value: 0
    property int max: 0
    property string label
    property ProgressBarController controller: null
    property color color: Theme.colors.onSurface
    property real barHeight: 4
    property color successColor: "#66DE5D"
    readonly property ProgressBarState logic: ProgressBarState {
        value: bar.value
        max: bar.max
        controller: bar.controller
    }
    property real animatedValue: value
    Behavior on animatedValue { NumberAnimation { duration: bar.logic.flashMs; easing.type: Easing.InOutQuad } }
    spacing: 4

    Text {
        objectName: "progressLabel"
        visible: bar.label.length > 0
        text: bar.label
        font: Theme.texts.bodyMedium.font
        color: bar.color
    }
    Item {
        width: bar.width
        height: bar.barHeight + 2
        Rectangle {
            objectName: "progressTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: bar.barHeight
            radius: height / 2
            color: Theme.shadowColor
        }
        Rectangle {
            objectName: "progressFill"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * bar.logic.fractionOf(bar.animatedValue)
            height: bar.logic.flashing ? bar.barHeight + 2 : bar.barHeight
            radius: bar.barHeight / 2
            color: !bar.logic.flashing ? bar.color
                 : bar.logic.transition === "success" ? bar.successColor
                 : bar.logic.transition === "failure" ? Qt.rgba(Theme.colors.error.r, Theme.colors.error.g, Theme.colors.error.b, 0.9)
                 : bar.color
            Behavior on height { NumberAnimation { duration: bar.logic.flashMs; easing.type: Easing.OutCubic } }
        }
    }
}
