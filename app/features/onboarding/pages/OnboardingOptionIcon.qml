import QtQuick
import QtQuick.Shapes
import Tavirol

// The small drawn icon of a level or a daily time, by name: a bulb, a book, two speech
// bubbles, a star; a leaf, grass, a tree.
Item {
    id: icon
    property string icon
    property color color: "white"
    width: 24
    height: 24

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg {
                path: {
                    switch (icon.icon) {
                    case "emoji_objects": return "M9 18 h6 M10 21 h4 M12 3 a6 6 0 0 0 -3.5 10.9 c0.6 0.5 1 1.2 1 2.1 h5 c0 -0.9 0.4 -1.6 1 -2.1 A6 6 0 0 0 12 3 z"
                    case "menu_book": return "M3 5 c3 -1 6 -1 9 1 c3 -2 6 -2 9 -1 v14 c-3 -1 -6 -1 -9 1 c-3 -2 -6 -2 -9 -1 z M12 6 v14"
                    case "forum": return "M3 4 h12 v8 h-7 l-3 3 v-3 h-2 z M17 8 h4 v8 h-2 v3 l-3 -3 h-6 v-2"
                    case "auto_awesome": return "M12 3 l2.2 5.8 l5.8 2.2 l-5.8 2.2 l-2.2 5.8 l-2.2 -5.8 l-5.8 -2.2 l5.8 -2.2 z"
                    case "leaf": return "M5 19 c0 -9 5 -14 15 -14 c0 10 -5 15 -14 15 M5 19 l9 -9"
                    case "grass": return "M4 20 c0 -5 1 -9 3 -12 M9 20 c0 -6 1 -11 4 -15 M14 20 c0 -4 2 -8 5 -10 M3 20 h18"
                    case "tree": return "M12 21 v-6 M12 3 c4 0 7 3 7 7 c0 3 -3 5 -7 5 c-4 0 -7 -2 -7 -5 c0 -4 3 -7 7 -7 z M9 21 h6"
                    }
                    return ""
                }
            }
        }
    }
}
