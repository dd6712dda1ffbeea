import QtQuick

// The loading page shown by "/" while the one-time initialisation runs.
Item {
    objectName: "loadingPage"

    Rectangle {
        id: dot
        anchors.centerIn: parent
        width: 48
        height: 48
        radius: 24
        color: "#6b4eff"
        SequentialAnimation on scale {
            loops: Animation.Infinite
            NumberAnimation { from: 0.8; to: 1.1; duration: 600; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.1; to: 0.8; duration: 600; easing.type: Easing.InOutQuad }
        }
    }
}
