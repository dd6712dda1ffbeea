import QtQuick
import Tavirol

// Ten lines bursting out of a centre once a period, fading after 70 % of it.
StageGlyph {
    property point centre: Qt.point(0, 0)
    property real radius: 40
    kind: StageGlyph.Burst
    x: centre.x - radius
    y: centre.y - radius
    width: 2 * radius
    height: 2 * radius
}
