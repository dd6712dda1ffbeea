import QtQuick
import Tavirol

// The page of the global loading routes: the primary colour or the surface colour,
// filled by a Loading in the same colour.
Rectangle {
    id: screen
    objectName: "globalLoadingScreen"
    property bool onPrimary: false
    color: onPrimary ? Theme.colors.primary : Theme.colors.surface

    Loading {
        anchors.fill: parent
        backgroundColor: screen.color
        size: 200
    }
}
