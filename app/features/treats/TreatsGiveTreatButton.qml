import QtQuick
import Tavirol

// The give-treat pill (38 high in a 44-high tap area): star, text and price tag; muted with
// a check when the dog is full. A tap always reaches the action.
Item {
    id: button
    objectName: "treatsGiveTreat"
    property bool full: false
    property int price: 0
    signal tapped()
    implicitWidth: pill.width
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: button.full ? I18n.t("treats_screen.give_treat.full")
                                 : I18n.plural("treats_screen.give_treat.button_label", button.price, [String(button.price)])
    Accessible.onPressAction: button.tapped()

    Rectangle {
        id: pill
        anchors.verticalCenter: parent.verticalCenter
        height: 38
        width: row.implicitWidth + 24
        radius: 19
        color: button.full ? Theme.colors.surfaceContainerHighest : "white"
        border.color: Theme.withOpacity(Theme.colors.onSurface, 0.08)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            ImageAsset {
                visible: !button.full
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: Assets.icon("treatStarPlain")
            }
            ImageAsset {
                visible: button.full
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: Assets.icon("check16")
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.full ? I18n.t("treats_screen.give_treat.full") : I18n.t("treats_screen.give_treat.button")
                font: Theme.texts.labelLarge.font
                color: button.full ? Theme.withOpacity(Theme.colors.onSurface, 0.5) : Theme.colors.onSurface
            }
            Rectangle {
                visible: !button.full
                anchors.verticalCenter: parent.verticalCenter
                width: priceText.implicitWidth + 10
                height: 20
                radius: 10
                color: Theme.colors.secondaryContainer
                Text {
                    id: priceText
                    anchors.centerIn: parent
                    text: String(button.price)
                    font.pixelSize: 12
                    font.bold: true
                    color: "#7A4F06"
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
