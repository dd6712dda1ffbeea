import QtQuick
import Tavirol

// The white box at the bottom of a card, on a soft shadow: the square launcher icon rounded
// by 14, a bold invitation shrunk to fit its width, and a muted line under it.
Rectangle {
    id: footer
    objectName: "shareCardFooter"
    property real iconSize: 54
    property string titleText: I18n.t("share_card.learn_with_me")
    property string bodyText: I18n.t("share_card.get_the_app")
    radius: 24
    color: "#FFFFFF"
    SoftShadow {
        objectName: "shareCardFooterShadow"
        z: -1
        anchors.fill: parent
        radius: footer.radius
        color: "#1F161613"
        offsetY: 6
        blur: 18
        steps: 8
    }
    Image {
        id: icon
        objectName: "shareCardFooterIcon"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: footer.iconSize
        height: footer.iconSize
        source: Assets.image("appLauncherIconSquare")
        sourceSize { width: footer.iconSize * 3; height: footer.iconSize * 3 }
        asynchronous: false
    }
    // the icon's corners, on the footer's white
    CornerCover {
        x: icon.x
        y: icon.y
        width: icon.width
        height: icon.height
        radius: 14
        color: footer.color
    }
    Column {
        x: icon.x + icon.width + 12
        width: footer.width - x - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        ShareCardText {
            width: parent.width
            size: 17
            weight: Font.Bold
            elide: Text.ElideNone
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            text: footer.titleText
        }
        ShareCardText {
            width: parent.width
            size: 12.5
            color: "#5E5A4A"
            maximumLineCount: 2
            text: footer.bodyText
        }
    }
}
