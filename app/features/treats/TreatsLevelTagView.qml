import QtQuick
import Tavirol

// One level of a ladder: the tag picture with the threshold (and a lock or check badge, and
// the prize's picture), the unit, and the amount in a pill. One accessibility element.
Column {
    id: tag
    property var tagData: ({})
    property color ladderColor: "#2F54E2"
    spacing: 2
    width: 60
    Accessible.role: Accessible.StaticText
    Accessible.name: tag.tagData.label || ""
    Accessible.description: tag.tagData.value || ""

    Item {
        width: 60
        height: 66
        TreatsLevelTag {
            objectName: "treatsLevelTagDisc"
            anchors.fill: parent
            tagState: tag.tagData.state || "later"
            ladderColor: tag.ladderColor
            laterColor: Theme.colors.tertiary
            outlineColor: Theme.colors.outlineVariant
            holeColor: Theme.colors.onSurfaceVariant
            progress: tag.tagData.progress || 0
        }
        Text {
            x: 30 - 22
            y: 38 - 14
            width: 44
            height: 28
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            text: tag.tagData.threshold || ""
            font.pixelSize: String(tag.tagData.threshold || "").length > 2 ? 18 : 22
            font.bold: true
            color: tag.tagData.state === "reached" ? "white"
                 : tag.tagData.state === "next" ? tag.ladderColor : Theme.colors.onSurfaceVariant
        }
        Rectangle {
            visible: tag.tagData.state !== "next"
            x: 60 - 18
            y: 14
            width: 18
            height: 18
            radius: 9
            color: Theme.colors.surfaceContainerHighest
            TreatsLockGlyph {
                visible: tag.tagData.state === "later"
                anchors.centerIn: parent
                width: 12
                height: 12
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                visible: tag.tagData.state === "reached"
                anchors.centerIn: parent
                text: "\u2713"
                font.pixelSize: 12
                font.bold: true
                color: tag.ladderColor
            }
        }
        Rectangle {
            visible: !!tag.tagData.prizeUrl
            x: 60 - 20
            y: 66 - 20
            width: 24
            height: 24
            radius: 12
            color: "white"
            border.color: Theme.withOpacity(Theme.colors.onSurface, 0.12)
            clip: true
            TreatsOutfitPicture {
                anchors.fill: parent
                anchors.margins: 2
                layers: parent.visible ? [tag.tagData.prizeUrl] : []
                crop: tag.tagData.prizeCrop || ({ "left": 0, "top": 0, "right": 1, "bottom": 1 })
            }
        }
    }
    Text {
        width: 60
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: tag.tagData.unit || ""
        font.pixelSize: 11
        color: Theme.colors.onSurfaceVariant
    }
    Rectangle {
        objectName: "treatsLevelAmountPill"
        anchors.horizontalCenter: parent.horizontalCenter
        width: amountText.implicitWidth + 12
        height: 20
        radius: 10
        color: tag.tagData.state === "later" ? Theme.colors.tertiary : Theme.colors.secondaryContainer
        Text {
            id: amountText
            anchors.centerIn: parent
            text: "+" + (tag.tagData.amount || "")
            font.pixelSize: 12
            font.bold: true
            color: tag.tagData.state === "later" ? Theme.colors.onSurfaceVariant : "#7A4F06"
        }
    }
}
