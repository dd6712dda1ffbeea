import QtQuick
import QtQuick.Shapes
import Tavirol

// A small line icon drawn in any colour (the icon files have a fixed one): "share" (an
// arrow out of a tray), "copy" (two sheets), "plus" or "check". Drawn on a 24 × 24 grid.
Shape {
    id: icon
    property string name: "share"
    property color color: Theme.colors.onSurface
    implicitWidth: 24
    implicitHeight: 24
    scale: width / 24
    transformOrigin: Item.TopLeft

    ShapePath {
        strokeColor: icon.color
        strokeWidth: 2
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathSvg {
            path: icon.name === "share" ? "M12 15 V3 M7 8 L12 3 L17 8 M5 12 V20 H19 V12"
                : icon.name === "copy" ? "M9 9 H20 V20 H9 Z M5 15 H4 V4 H15 V5"
                : icon.name === "plus" ? "M12 5 V19 M5 12 H19"
                : "M5 12 L10 17 L19 7"
        }
    }
}
