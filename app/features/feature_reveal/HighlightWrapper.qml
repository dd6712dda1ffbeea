pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Pulses its content from the start to the end scale and back (one period each way,
// ease in and out, without end) while it is enabled and one of its interface elements
// is highlighted by the feature reveal; otherwise shows the content unchanged.
Item {
    id: wrapper
    // Element names, e.g. ["exploreNavigationTabButton"].
    property var widgets: []
    property bool pulseEnabled: true
    property int period: 1000
    property real startScale: 0.9
    property real endScale: 1.1
    default property alias content: box.data
    readonly property bool pulsing: wrapper.pulseEnabled && watch.highlighted
    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height

    HighlightWatch {
        id: watch
        widgets: wrapper.widgets
    }

    Item {
        id: box
        objectName: "highlightBox"
        anchors.fill: parent

        SequentialAnimation on scale {
            id: pulse
            running: wrapper.pulsing
            loops: Animation.Infinite
            NumberAnimation {
                from: wrapper.startScale
                to: wrapper.endScale
                duration: wrapper.period
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                from: wrapper.endScale
                to: wrapper.startScale
                duration: wrapper.period
                easing.type: Easing.InOutQuad
            }
        }
    }

    onPulsingChanged: {
        if (!wrapper.pulsing)
            box.scale = 1;
    }
}
