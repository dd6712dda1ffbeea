import QtQuick
import Tavirol

// A tooltip bubble above its anchor (the content), with an arrow towards it; a tap on the
// anchor shows the message, a second tap or a few seconds hide it.
Item {
    id: tooltip
    objectName: "customTooltip"
    property string message
    default property alias content: anchorBox.data
    property alias shown: bubble.visible
    implicitWidth: anchorBox.childrenRect.width
    implicitHeight: anchorBox.childrenRect.height

    function show() {
        bubble.visible = true;
        hideTimer.restart();
    }

    Item {
        id: anchorBox
        anchors.fill: parent
    }
    // Taps reach the anchor's own controls first; the tooltip sees them on the way.
    TapHandler {
        onTapped: tooltip.shown ? bubble.visible = false : tooltip.show()
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: bubble.visible = false
    }
    Item {
        id: bubble
        objectName: "customTooltipBubble"
        visible: false
        z: 100
        width: Math.min(260, label.implicitWidth + 24)
        height: label.implicitHeight + 20
        x: (tooltip.width - width) / 2
        y: -height - 10 - 12
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colors.onSurface
        }
        // the arrow: 24 wide at its base, 10 long
        Rectangle {
            width: 14
            height: 14
            rotation: 45
            x: parent.width / 2 - 7
            y: parent.height - 7
            color: Theme.colors.onSurface
        }
        Text {
            id: label
            objectName: "customTooltipText"
            width: Math.min(236, implicitWidth)
            anchors.centerIn: parent
            text: I18n.t(tooltip.message)
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: Theme.texts.bodySmall.font.pixelSize
            font.weight: Font.Normal
            color: Theme.colors.surfaceContainerHighest
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
