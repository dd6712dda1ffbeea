import QtQuick
import Tavirol

// The card of a bought shop item: the item's name as the headline, the dog wearing it in
// front of golden rays, and a tilted badge with a star.
ShareCardFrame {
    id: card
    property string itemName
    property url picture
    clip: true
    backgroundColor: "#FFEAB0"
    title: I18n.t("share_card.treats_title")
    headline: card.itemName
    backdrop: Component {
        Item {
            id: back
            TreatsRaysPainter {
                x: (back.width - 520) / 2
                y: back.height / 2 + 9 - 260
                width: 520
                height: 520
                color: "#FFC94A"
            }
        }
    }

    Image {
        id: dog
        objectName: "treatsShareCardPicture"
        x: 12
        width: parent.width - 24
        height: Math.max(0, parent.height - 10 - badge.height)
        fillMode: Image.PreserveAspectFit
        source: card.picture
        asynchronous: false
    }
    Rectangle {
        id: badge
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - badge.height
        width: badgeRow.implicitWidth + 26
        height: badgeRow.implicitHeight + 16
        radius: 22
        rotation: -2
        antialiasing: true
        color: "#FFFFFF"
        border.color: "#F5C842"
        border.width: 3
        Row {
            id: badgeRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            LineIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                name: "star"
                color: "#2F54E2"
            }
            ShareCardText {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                text: I18n.t("share_card.treats_bought")
            }
        }
    }
}
