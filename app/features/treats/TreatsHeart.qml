import QtQuick
import QtQuick.Shapes

// A heart drawn in the given colour, filling its box.
Shape {
    id: heart
    property color color: "#FE7254"
    implicitWidth: 20
    implicitHeight: 20
    ShapePath {
        fillColor: heart.color
        strokeColor: "transparent"
        scale: Qt.size(heart.width / 24, heart.height / 24)
        PathSvg { path: "M12 21.3 L10.6 20 C5.4 15.4 2 12.3 2 8.5 C2 5.4 4.4 3 7.5 3 C9.2 3 10.9 3.8 12 5.1 C13.1 3.8 14.8 3 16.5 3 C19.6 3 22 5.4 22 8.5 C22 12.3 18.6 15.4 13.4 20 Z" }
    }
}
