import QtQuick
import Tavirol

// A due notification shown inside the window when the desktop has no notification server:
// a card at the top with the picture, title and body; a click opens it, the cross dismisses.
Item {
    id: banner
    objectName: "localNotificationBanner"
    property LocalNotificationBannerModel model: LocalNotificationBannerModel {}
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.top: parent.top
    height: card.height + 24
    visible: model.shown

    Rectangle {
        id: card
        objectName: "localNotificationBannerCard"
        x: 12
        y: 12
        width: banner.width - 24
        height: Math.max(72, content.implicitHeight + 24)
        radius: 16
        color: Theme.colors.surface
        border.color: Theme.colors.outlineVariant
        border.width: 1

        MouseArea {
            objectName: "localNotificationBannerTap"
            anchors.fill: parent
            onClicked: banner.model.tap()
        }

        Row {
            id: content
            x: 12
            y: 12
            width: card.width - 24
            spacing: 12

            Image {
                width: 48
                height: 48
                source: banner.model.picture
                visible: banner.model.hasPicture
                fillMode: Image.PreserveAspectFit
                smooth: true
            }

            Column {
                width: content.width - 48 - 12 - 28 - 12
                spacing: 4
                Text {
                    width: parent.width
                    text: banner.model.title
                    font.pixelSize: 15
                    font.bold: true
                    color: Theme.colors.onSurface
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
                Text {
                    width: parent.width
                    text: banner.model.body
                    font.pixelSize: 13
                    color: Theme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }

            Text {
                objectName: "localNotificationBannerDismiss"
                width: 28
                height: 28
                text: "\u2715"
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.name: I18n.t("reminders.notification_banner.dismiss")
                MouseArea {
                    anchors.fill: parent
                    onClicked: banner.model.dismiss()
                }
            }
        }
    }
}
