pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// One line of text that scrolls sideways, slowly and again and again, when it is wider
// than its space: a pause, a linear scroll by its width + 16 (47 ms a pixel), a pause, a
// jump back. A new text starts again from the beginning.
Item {
    id: marquee
    objectName: "textMarquee"
    property string text
    property font font: Theme.texts.bodyMedium.font
    property color color: Theme.colors.onSurface
    readonly property bool scrolling: cycle.running
    implicitHeight: label.implicitHeight
    // The text between its leading gap and as much room after it.
    implicitWidth: label.implicitWidth + 16
    clip: true

    MarqueeTiming {
        id: timing
        textWidth: label.implicitWidth
        boxWidth: marquee.width
    }

    Text {
        id: label
        objectName: "marqueeText"
        x: 8
        text: marquee.text
        font: marquee.font
        color: marquee.color
        textFormat: Text.PlainText
        LayoutMirroring.enabled: false
    }

    onTextChanged: {
        cycle.stop();
        label.x = 8;
        if (timing.needsScroll)
            cycle.restart();
    }

    SequentialAnimation {
        id: cycle
        running: timing.needsScroll
        loops: Animation.Infinite
        PauseAnimation { duration: timing.pauseMs }
        NumberAnimation {
            target: label
            property: "x"
            from: 8
            to: 8 - timing.distance
            duration: timing.scrollMs
            easing.type: Easing.Linear
        }
        PauseAnimation { duration: timing.pauseMs }
        PropertyAction { target: label; property: "x"; value: 8 }
    }
}
