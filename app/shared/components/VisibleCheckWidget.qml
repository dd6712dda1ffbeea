import QtQuick
import Tavirol

// Wraps its content and reports how much of it is on screen, on every change: above the
// threshold (in percent) `visibleReported`, otherwise `hiddenReported`.
Item {
    id: check
    objectName: "visibleCheckWidget"
    property real threshold: 0
    default property alias content: box.data
    readonly property real visibleFraction: Math.max(0, detector.visibleFraction)
    readonly property bool isShown: detector.isShown
    signal visibleReported(real fraction)
    signal hiddenReported(real fraction)
    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height

    Item {
        id: box
        anchors.fill: parent
    }
    VisibilityDetector {
        id: detector
        anchors.fill: parent
        threshold: check.threshold
        onReported: (shown, fraction) => {
            if (shown)
                check.visibleReported(fraction);
            else
                check.hiddenReported(fraction);
        }
    }
}
