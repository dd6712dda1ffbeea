import QtQuick
import Tavirol

// One chip of the summary: the label over a surface box holding the icon and the value,
// all in the chip's accent colour. After `delay` the chip grows in over 500 ms and its
// inner box over 250 ms, 250 ms later.
Rectangle {
    id: chip
    property color accent: "#5976E8"
    property string label
    property string value
    property string icon
    property int delay: 0
    property real grow: Motion.reduced ? 1 : 0
    property real innerGrow: Motion.reduced ? 1 : 0

    implicitWidth: Math.max(labelText.implicitWidth, inner.implicitWidth) + 16
    implicitHeight: labelText.implicitHeight + inner.implicitHeight + 16
    radius: 12
    color: Theme.withOpacity(chip.accent, 0.4)
    border.color: chip.accent
    border.width: 1.5
    scale: chip.grow

    SequentialAnimation {
        running: !Motion.reduced
        PauseAnimation { duration: chip.delay }
        ParallelAnimation {
            NumberAnimation { target: chip; property: "grow"; from: 0; to: 1; duration: 500; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1, 1] }
            SequentialAnimation {
                PauseAnimation { duration: 250 }
                NumberAnimation { target: chip; property: "innerGrow"; from: 0; to: 1; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1, 1] }
            }
        }
    }

    Text {
        id: labelText
        anchors { top: parent.top; topMargin: 6; horizontalCenter: parent.horizontalCenter }
        width: Math.min(implicitWidth, chip.width - 8)
        horizontalAlignment: Text.AlignHCenter
        text: chip.label
        font.family: Theme.texts.bodyMedium.font.family
        font.pixelSize: 12
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
        color: Theme.withOpacity(Theme.colors.onSurface, 0.7)
    }
    Rectangle {
        id: inner
        anchors { top: labelText.bottom; topMargin: 4; horizontalCenter: parent.horizontalCenter }
        implicitWidth: row.implicitWidth + 16
        implicitHeight: row.implicitHeight + 10
        width: Math.min(implicitWidth, chip.width - 8)
        height: implicitHeight
        radius: 10
        color: Theme.colors.surface
        border.color: chip.accent
        border.width: 1
        scale: chip.innerGrow
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            SummaryChipIcon {
                anchors.verticalCenter: parent.verticalCenter
                kind: chip.icon
                color: chip.accent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.value
                font: Theme.texts.titleMedium.font
                color: chip.accent
            }
        }
    }
}
