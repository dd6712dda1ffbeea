import QtQuick
import Tavirol

// Makes its content glow while `active`: a light band sweeps across it, or, with reduced
// motion, the content is tinted in the primary colour.
Item {
    id: shine
    property bool active
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    readonly property bool running: active && !Motion.reduced
    property real t

    Item {
        id: holder
        anchors.fill: parent
    }

    NumberAnimation on t {
        running: shine.running
        from: 0
        to: 1
        duration: 900
        loops: Animation.Infinite
        onRunningChanged: if (!running) shine.t = 0
    }

    Rectangle {
        objectName: "speakingShineBand"
        visible: shine.active
        anchors.fill: parent
        clip: true
        color: Motion.reduced ? Theme.withOpacity(Theme.colors.primary, 0.25) : "transparent"
        Rectangle {
            visible: shine.running
            width: parent.width
            height: parent.height
            x: parent.width * (2 * shine.t - 1)
            readonly property color band: Qt.tint(Theme.colors.primary, Theme.withOpacity("white", 0.45))
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.3; color: "transparent" }
                GradientStop { position: 0.45; color: Theme.withOpacity("#ffffff", 0.55) }
                GradientStop { position: 0.55; color: Theme.withOpacity("#ffffff", 0.55) }
                GradientStop { position: 0.7; color: "transparent" }
            }
        }
    }
}
