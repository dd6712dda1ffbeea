import QtQuick
import Tavirol

// Wraps a region (the tab screens' app bar): while more than half of it is on screen and
// treats are unseen, it flies them into the target (the counter's star) after the frame.
Item {
    id: host
    objectName: "treatsFlyInHost"
    property Item target: null
    property Item source: null
    default property alias content: holder.data
    property bool regionVisible: false
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    TreatsCounterModel { id: counter }
    // The flight starts on the next turn of the loop, after the frame that showed the region.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: host.fly()
    }

    function consider() {
        if (host.regionVisible && counter.unseen > 0)
            afterFrame.restart();
    }
    function fly() {
        if (host.regionVisible && host.visible)
            TreatsFlyOverlay.flyUnseen(host.target, host.source);
    }
    onRegionVisibleChanged: consider()
    Connections {
        target: counter
        function onChanged() { host.consider(); }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
    VisibleCheckWidget {
        anchors.fill: parent
        threshold: 50
        onVisibleReported: host.regionVisible = true
        onHiddenReported: host.regionVisible = false
    }
}
