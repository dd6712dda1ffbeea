import QtQuick
import Tavirol

// A test page: one coloured box at a given place, wrapped as a shared element.
Rectangle {
    id: page
    property int pageKey
    property string name
    property string tag
    property real boxX
    property real boxY
    property real boxSize: 60
    property color boxColor: "#FF8A2A"
    property color pageColor: "#FFF8E7"
    // the box appears this long after the page (content shown once its data has loaded)
    property int boxDelayMs: 0
    color: page.pageColor

    Timer {
        id: boxTimer
        interval: Math.max(1, page.boxDelayMs)
        running: page.boxDelayMs > 0
    }

    Text {
        x: 16
        y: 40
        text: page.name
        font.pixelSize: 20
    }
    Loader {
        x: page.boxX
        y: page.boxY
        active: page.boxDelayMs <= 0 || !boxTimer.running
        sourceComponent: SharedElement {
            objectName: "element_" + page.name
            width: page.boxSize
            height: page.boxSize
            tag: page.tag
            Rectangle {
                anchors.fill: parent
                radius: page.boxSize / 4
                color: page.boxColor
                Text {
                    anchors.centerIn: parent
                    text: "17"
                    color: "white"
                    font.pixelSize: page.boxSize / 3
                    font.bold: true
                }
            }
        }
    }
}
