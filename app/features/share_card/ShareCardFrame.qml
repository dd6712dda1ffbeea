import QtQuick
import Tavirol

// The frame of every share card, at its fixed design size of 360 × 640: the warm
// background, the application's icon and name, the language chip with its flag, the card's
// own content between them and a call to join at the bottom.
Rectangle {
    id: frame
    // {"name", "flag"} of the language being learned.
    property var language: ({})
    // Milliseconds since the epoch of the moment the card shows (cards that name days).
    property real now: 0
    default property alias content: body.data
    width: 360
    height: 640
    color: "#FFF1DC"
    Accessible.ignored: true

    Rectangle {
        x: -80
        y: 420
        width: 320
        height: 320
        radius: 160
        color: "#FFE2B8"
    }
    Row {
        x: 24
        y: 24
        spacing: 10
        Image {
            width: 40
            height: 40
            source: Assets.image("appLauncherIcon")
            sourceSize { width: 120; height: 120 }
            asynchronous: false
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Tavirol"
            font: Theme.texts.titleLarge.font
            color: "#161613"
        }
    }
    Rectangle {
        id: chip
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 28
        height: 32
        radius: 16
        width: chipRow.width + 20
        color: "#FFFFFF"
        visible: String(frame.language.name || "") !== ""
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 14
                visible: String(frame.language.flag || "") !== ""
                source: String(frame.language.flag || "")
                sourceSize { width: 60; height: 42 }
                asynchronous: false
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: String(frame.language.name || "")
                font: Theme.texts.labelLarge.font
                color: "#161613"
            }
        }
    }
    Item {
        id: body
        x: 24
        y: 88
        width: frame.width - 48
        height: frame.height - 88 - 64
    }
    Text {
        x: 24
        width: frame.width - 48
        y: frame.height - 48
        horizontalAlignment: Text.AlignHCenter
        text: I18n.t("share_card.footer")
        font: Theme.texts.labelLarge.font
        color: "#6E6A58"
    }
}
