import QtQuick
import Tavirol

// The loading page shown by "/" while the one-time initialisation runs.
Rectangle {
    objectName: "loadingPage"
    color: Theme.colors.surface

    Loading {
        anchors.fill: parent
        backgroundColor: Theme.colors.surface
        size: 200
    }
}
