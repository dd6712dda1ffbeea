import QtQuick
import Tavirol

// Light rays around a centre: `rays` wedges, each as wide as the gap after it, fading out
// beyond the gradient stop, turning once per clock cycle.
StageGlyph {
    property point centre: Qt.point(0, 0)
    property real radius: 100
    kind: StageGlyph.Rays
    x: centre.x - radius
    y: centre.y - radius
    width: 2 * radius
    height: 2 * radius
    rotation: 360 * clock
}
