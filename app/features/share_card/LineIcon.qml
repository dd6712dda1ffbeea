import QtQuick
import QtQuick.Shapes
import Tavirol

// A small line icon drawn in any colour (the icon files have a fixed one): "share" (an
// arrow out of a tray), "copy" (two sheets), "plus", "check", "checkCircle", "flame",
// "calendar", "star", "lock", "link", "globe", "eye", "pencil", "list", "checkList",
// "search", "person", "back" or "chevron". Drawn on a 24 × 24 grid.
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
                : icon.name === "lock" ? "M6 11 H18 V20 H6 Z M8.5 11 V8 A3.5 3.5 0 0 1 15.5 8 V11 M12 14.5 V16.5"
                : icon.name === "link" ? "M10 14 L14 10 M11 7 L13 5 A3.5 3.5 0 0 1 19 11 L17 13 M13 17 L11 19 A3.5 3.5 0 0 1 5 13 L7 11"
                : icon.name === "globe" ? "M12 3 A9 9 0 1 1 11.99 3 Z M3 12 H21 M12 3 C8.5 7 8.5 17 12 21 M12 3 C15.5 7 15.5 17 12 21"
                : icon.name === "eye" ? "M2 12 C5 6.5 8.5 5 12 5 C15.5 5 19 6.5 22 12 C19 17.5 15.5 19 12 19 C8.5 19 5 17.5 2 12 Z M12 9 A3 3 0 1 1 11.99 9 Z"
                : icon.name === "pencil" ? "M4 20 L5 15.5 L15.5 5 L19 8.5 L8.5 19 Z M13.5 7 L17 10.5"
                : icon.name === "list" ? "M9 6 H20 M9 12 H20 M9 18 H20 M4.5 6 H5 M4.5 12 H5 M4.5 18 H5"
                : icon.name === "checkList" ? "M11 6 H20 M11 12 H20 M11 18 H20 M3.5 6 L5 7.5 L8 4.5 M3.5 12 L5 13.5 L8 10.5 M3.5 18 L5 19.5 L8 16.5"
                : icon.name === "search" ? "M10.5 4 A6.5 6.5 0 1 1 10.49 4 Z M15.5 15.5 L20 20"
                : icon.name === "person" ? "M12 4 A4 4 0 1 1 11.99 4 Z M4 21 C4 16.5 7.5 14 12 14 C16.5 14 20 16.5 20 21"
                : icon.name === "back" ? "M20 12 H4 M10 6 L4 12 L10 18"
                : icon.name === "chevron" ? "M9 6 L15 12 L9 18"
                : "M5 12 L10 17 L19 7"
        }
    }
}
