import QtQuick
import Tavirol

// One tile of the shelf, 146 high: the picture (room covering, corner item contained, wear
// item on the dog zoomed to its slot), the title and the status, lock or price; a days-left
// badge for a time-limited item. One accessibility element.
Rectangle {
    id: tile
    property var item: ({})
    signal tapped()
    readonly property bool selected: !!item.selected
    height: 146
    radius: 16
    color: selected ? Theme.colors.primaryContainer : Theme.colors.surface
    border.color: selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.onSurface, 0.08)
    border.width: selected ? 2 : 1
    Behavior on color { ColorAnimation { duration: 150 } }
    Accessible.role: Accessible.Button
    Accessible.name: tile.item.title || ""
    Accessible.description: tile.item.accessibleValue || ""
    Accessible.selected: tile.selected

    Item {
        id: picture
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: title.top; margins: 4 }
        opacity: tile.item.dimmed ? 0.45 : 1
        Rectangle {
            visible: tile.item.travel === true || tile.item.group === "rooms"
            anchors.fill: parent
            anchors.leftMargin: 2
            anchors.rightMargin: 2
            radius: 10
            clip: true
            color: "transparent"
            Image {
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                source: tile.item.travel === true ? Assets.image("treatsRoomTravel") : TreatsLayerImages.source(tile.item.imageUrl || "")
                sourceSize.height: height * Screen.devicePixelRatio
            }
        }
        Image {
            visible: tile.item.group === "corner"
            anchors.fill: parent
            anchors.margins: 6
            fillMode: Image.PreserveAspectFit
            source: visible ? TreatsLayerImages.source(tile.item.imageUrl || "") : ""
            sourceSize.width: width * Screen.devicePixelRatio
            sourceSize.height: height * Screen.devicePixelRatio
        }
        TreatsOutfitPicture {
            visible: tile.item.group === "wear" && tile.item.travel !== true
            anchors.fill: parent
            layers: visible ? [tile.item.imageUrl] : []
            crop: tile.item.crop || ({ "left": 0, "top": 0, "right": 1, "bottom": 1 })
        }
    }
    Text {
        id: title
        anchors { left: parent.left; right: parent.right; bottom: bottomLine.top; margins: 4 }
        height: 32
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 2
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        text: tile.item.title || ""
        font: Theme.texts.labelMedium.font
        color: Theme.colors.onSurface
    }
    Item {
        id: bottomLine
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 6 }
        height: 18
        Text {
            visible: !!tile.item.status
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: tile.item.status || ""
            font: Theme.texts.labelSmall.font
            color: "#2E8B3D"
        }
        TreatsLockGlyph {
            visible: !tile.item.status && !!tile.item.locked
            anchors.centerIn: parent
            width: 12
            height: 12
        }
        Row {
            visible: !tile.item.status && !!tile.item.priceText
            anchors.centerIn: parent
            spacing: 3
            ImageAsset {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: Assets.icon("treatStarPlain")
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.item.priceText || ""
                font: Theme.texts.labelMedium.font
                color: Theme.colors.onSurface
            }
        }
    }
    Rectangle {
        visible: !!tile.item.badge
        anchors { top: parent.top; right: parent.right; margins: 6 }
        width: badgeText.implicitWidth + 10
        height: 18
        radius: 9
        color: "#F08A24"
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: tile.item.badge || ""
            font.pixelSize: 10
            font.bold: true
            color: "white"
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
