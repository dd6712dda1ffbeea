import QtQuick
import QtQuick.Shapes
import Tavirol

// A small line icon drawn in any colour (the icon files have a fixed one): "share" (an
// arrow out of a tray), "copy" (two sheets), "plus", "check", "checkCircle", "flame",
// "calendar" or "star". Drawn on a 24 × 24 grid.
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
                : icon.name === "checkCircle" ? "M12 3 A9 9 0 1 1 11.99 3 Z M8 12 L11 15 L16 9"
                : icon.name === "flame" ? "M12 3 C15 7 18 9 18 14 A6 6 0 0 1 6 14 C6 11 8 9 9 7 C10 9 11 10 12 10 C12 7 12 5 12 3 Z"
                : icon.name === "calendar" ? "M4 6 H20 V20 H4 Z M4 10 H20 M8 3 V7 M16 3 V7"
                : icon.name === "star" ? "M12 3 L14.6 8.6 L20.6 9.3 L16.1 13.4 L17.3 19.4 L12 16.4 L6.7 19.4 L7.9 13.4 L3.4 9.3 L9.4 8.6 Z"
                : "M5 12 L10 17 L19 7"
        }
    }
}
