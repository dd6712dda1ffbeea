import QtQuick
import Tavirol

// The card of a bought shop item: the title, the item's name, the rendered picture in
// front of golden rays, and a tilted sticker with a star.
ShareCardFrame {
    id: card
    property string itemName
    property url picture
    clip: true

    TreatsRaysPainter {
        x: (card.width - 520) / 2
        y: 150
        width: 520
        height: 520
        color: "#FFC94A"
    }
    Text {
        y: 40
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        text: I18n.t("share_card.treats_title")
        font: Theme.texts.displaySmall.font
        color: "#2B2118"
    }
    Text {
        y: 84
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        text: card.itemName
        font: Theme.texts.titleLarge.font
        color: "#5B4A3A"
    }
    Image {
        x: 40
        y: 140
        width: card.width - 80
        height: 300
        fillMode: Image.PreserveAspectFit
        source: card.picture
    }
    Rectangle {
        x: card.width - 170
        y: 400
        width: stickerRow.implicitWidth + 24
        height: 44
        radius: 14
        rotation: 8
        color: "white"
        border.color: "#F5BE45"
        border.width: 2
        Row {
            id: stickerRow
            anchors.centerIn: parent
            spacing: 6
            ImageAsset {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                source: Assets.icon("treatStarPlain")
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("share_card.treats_bought")
                font: Theme.texts.titleSmall.font
                color: "#7A4F06"
            }
        }
    }
}
