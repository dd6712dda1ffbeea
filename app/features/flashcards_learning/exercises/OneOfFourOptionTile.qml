import QtQuick
import Tavirol

// One answer of the one-of-four card, drawn by its state: "normal", "selected" (pressed in),
// "correct" (green, a short pulse), "incorrect" (red, a shake), "hidden" (red, inert).
Item {
    id: tile
    property string text
    property string state: "normal"
    property bool isDisabled: false
    signal tapped()

    readonly property bool wrong: tile.state === "incorrect" || tile.state === "hidden"

    onStateChanged: {
        if (Motion.reduced)
            return;
        if (tile.state === "incorrect")
            shake.restart();
        else if (tile.state === "correct")
            pulse.restart();
    }

    Rectangle {
        id: box
        width: tile.width
        height: tile.height
        radius: 16
        border.width: 1.5
        color: tile.state === "correct" ? Qt.rgba(0xC1 / 255, 0xF8 / 255, 0xBD / 255, 0.2)
             : tile.wrong ? Qt.rgba(1, 0xDA / 255, 0xD2 / 255, 0.2) : Theme.colors.surface
        border.color: tile.state === "correct" ? "#C1F8BD"
                    : tile.wrong ? Qt.rgba(0xFE / 255, 0x72 / 255, 0x54 / 255, 0.6)
                    : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.1)
        scale: tile.state === "selected" ? 0.98 : 1
        Behavior on scale { enabled: !Motion.reduced; NumberAnimation { duration: 90; easing.type: Easing.OutCubic } }

        Rectangle {
            visible: tile.state === "selected"
            z: -1
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: 16
            color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.3)
        }

        Text {
            id: label
            anchors.fill: parent
            anchors.margins: 10
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            fontSizeMode: Text.Fit
            minimumPixelSize: 12
            text: tile.text
            font.family: Theme.texts.bodyLarge.font.family
            font.pixelSize: Theme.texts.bodyLarge.font.pixelSize
            font.weight: tile.state === "selected" || tile.state === "correct" ? Font.DemiBold : Font.Normal
            color: tile.wrong ? "#D7160A" : Theme.colors.onSurface
        }
    }

    SequentialAnimation {
        id: shake
        NumberAnimation { target: box; property: "x"; to: 15; duration: 40 }
        NumberAnimation { target: box; property: "x"; to: -15; duration: 40 }
        NumberAnimation { target: box; property: "x"; to: 10; duration: 40 }
        NumberAnimation { target: box; property: "x"; to: -8; duration: 40 }
        NumberAnimation { target: box; property: "x"; to: 0; duration: 40 }
    }
    SequentialAnimation {
        id: pulse
        NumberAnimation { target: box; property: "scale"; to: 1.05; duration: 200 }
        NumberAnimation { target: box; property: "scale"; to: 1; duration: 200 }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !tile.isDisabled
        onClicked: tile.tapped()
    }
}
