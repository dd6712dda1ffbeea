import QtQuick
import Tavirol

// A frozen day: a pale blue disc with a light border and a white paw print.
Rectangle {
    property real size: 38
    width: size
    height: size
    radius: size / 2
    border.color: "#7CC7EE"
    border.width: 2
    gradient: Gradient {
        GradientStop { position: 0; color: "#E2F5FF" }
        GradientStop { position: 1; color: "#A9DDF6" }
    }
    PawPrint {
        anchors.fill: parent
        anchors.margins: parent.size / 5
        color: "white"
    }
}
