import QtQuick
import Tavirol

// The white box at the bottom of a card: the launcher icon, a bold invitation shrunk to fit
// its width, and a muted line under it.
Rectangle {
    id: footer
    property real iconSize: 54
    property string titleText: I18n.t("share_card.learn_with_me")
    property string bodyText: I18n.t("share_card.get_the_app")
    radius: 24
    color: "#FFFFFF"
    border.color: "#1F161613"
    border.width: 1
    Image {
        id: icon
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: footer.iconSize
        height: footer.iconSize
        source: Assets.image("appLauncherIcon")
        sourceSize { width: footer.iconSize * 3; height: footer.iconSize * 3 }
        asynchronous: false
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
