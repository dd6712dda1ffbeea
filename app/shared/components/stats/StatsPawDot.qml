import QtQuick
import Tavirol

// A studied-day marker: a filled circle 22 × 22 holding a white paw print.
Rectangle {
    objectName: "statsPawDot"
    width: 22
    height: 22
    radius: 11

    StageGlyph {
        anchors.fill: parent
        anchors.margins: 4
        kind: StageGlyph.Paw
        color: "white"
    }
}
