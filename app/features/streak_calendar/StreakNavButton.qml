import QtQuick
import Tavirol

// A round month-navigation button; without an action it is faded and takes no tap.
Rectangle {
    id: button
    property url iconSource
    property bool mirrored: false
    property string label
    property bool active: true
    signal tapped()
    width: 36
    height: 36
    radius: 18
    color: "#F4F0DE"
    opacity: active ? 1 : 0.35
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (button.active) button.tapped()

    TintedIcon {
        anchors.centerIn: parent
        width: 24
        height: 24
        source: button.iconSource
        color: "#161613"
        transform: Scale { origin.x: 12; xScale: button.mirrored ? -1 : 1 }
    }
    TapHandler { enabled: button.active; onTapped: button.tapped() }
}
