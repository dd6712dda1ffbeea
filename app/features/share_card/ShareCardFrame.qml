import QtQuick
import Tavirol

// The frame of the framed share cards, 360 × 640: the background (and an optional
// backdrop), the language chip, the title, the big headline with an optional icon, the
// card's own content in the height left, and the footer inviting to the app.
Rectangle {
    id: frame
    // {"name", "flag"} of the language being learned.
    property var language: ({})
    // Milliseconds since the epoch of the moment the card shows (cards that name days).
    property real now: 0
    property alias backgroundColor: frame.color
    property string title: ""
    property string headline: ""
    // A LineIcon name shown after the headline, or "".
    property string headlineIcon: ""
    property color headlineIconColor: "#FF8A2A"
    property alias backdrop: backdropLoader.sourceComponent
    default property alias content: body.data
    width: 360
    height: 640
    color: "#FFF1DC"
    Accessible.ignored: true

    Loader {
        id: backdropLoader
        anchors.fill: parent
    }
    Column {
        id: top
        x: 20
        y: 20
        width: frame.width - 40
        Rectangle {
            id: chip
            objectName: "shareCardLanguageChip"
            height: 34
            radius: 17
            width: Math.min(top.width, 8 + (flagBox.visible ? 33 : 0) + chipText.implicitWidth + 14)
            color: "#FFFFFF"
            visible: String(frame.language.name || "") !== ""
            Rectangle {
                id: flagBox
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: String(frame.language.flag || "") !== ""
                width: 26
                height: 20
                radius: 5
                clip: true
                border.color: "#E6E0C6"
                border.width: 1
                Image {
                    anchors.fill: parent
                    anchors.margins: 1
                    source: String(frame.language.flag || "")
                    fillMode: Image.PreserveAspectCrop
                    sourceSize { width: 78; height: 60 }
                    asynchronous: false
                }
            }
            ShareCardText {
                id: chipText
                x: 8 + (flagBox.visible ? 33 : 0)
                width: Math.max(0, chip.width - x - 14)
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                weight: Font.DemiBold
                text: String(frame.language.name || "")
            }
        }
        Item { width: 1; height: 12 }
        ShareCardText {
            objectName: "shareCardTitle"
            x: 4
            width: top.width - 4
            size: 19
            weight: Font.Medium
            color: "#5E5A4A"
            text: frame.title
        }
        Item { width: 1; height: 4 }
        Row {
            x: 4
            spacing: 8
            ShareCardText {
                id: headlineText
                objectName: "shareCardHeadline"
                width: Math.min(implicitWidth, top.width - 4 - (headlineIconItem.visible ? 52 : 0))
                // the display face at 46
                font.family: Theme.texts.displayLarge.font.family
                size: 46
                weight: Theme.texts.displayLarge.font.weight
                renderType: Theme.texts.displayLarge.renderType
                lineHeight: 1.0
                maximumLineCount: 2
                text: frame.headline
            }
            LineIcon {
                id: headlineIconItem
                anchors.verticalCenter: headlineText.verticalCenter
                visible: frame.headlineIcon !== ""
                width: 44
                height: 44
                name: frame.headlineIcon
                color: frame.headlineIconColor
            }
        }
        Item { width: 1; height: 14 }
    }
    Item {
        id: body
        x: 20
        y: top.y + top.height
        width: frame.width - 40
        height: Math.max(0, frame.height - 114 - body.y)
    }
    ShareCardFooter {
        x: 14
        y: frame.height - 14 - 88
        width: frame.width - 28
        height: 88
    }
}
