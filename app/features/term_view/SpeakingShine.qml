import QtQuick
import Tavirol

// Makes its content glow while `active`: a light band (the primary colour mixed 45 % toward
// white) sweeps across the content's painted pixels every 900 ms, or, with reduced motion,
// those pixels are drawn in the primary colour. Nothing is drawn around or between them.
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

    SpeakingShinePainter {
        objectName: "speakingShineBand"
        anchors.fill: parent
        visible: shine.active
        source: holder
        active: shine.active
        tint: Motion.reduced
        color: Motion.reduced ? Theme.colors.primary : TermViews.shineBandColor(Theme.colors.primary)
        phase: shine.t
    }
}
