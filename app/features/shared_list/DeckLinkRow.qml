import QtQuick
import Tavirol

// A deck's link on one line (without its scheme) and a small copy button that copies the
// whole link.
Item {
    id: row
    property string code: ""
    implicitHeight: Math.max(linkText.implicitHeight, copyButton.height)

    DeckLinkRowModel {
        id: link
        code: row.code
    }

    Text {
        id: linkText
        objectName: "deckLinkText"
        anchors.left: parent.left
        anchors.right: copyButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: link.text
        font.family: Theme.texts.bodyMedium.font.family
        font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
        font.weight: Font.DemiBold
        color: Theme.colors.primary
    }
    Rectangle {
        id: copyButton
        objectName: "deckLinkCopy"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: copyRow.implicitWidth + 24
        height: 36
        radius: 18
        color: Theme.withOpacity(Theme.colors.primaryContainer, 0.6)
        Accessible.role: Accessible.Button
        Accessible.name: I18n.t("shared_list.manage.copy")
        Row {
            id: copyRow
            anchors.centerIn: parent
            spacing: 6
            LineIcon {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                name: "copy"
                color: Theme.colors.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("shared_list.manage.copy")
                font: Theme.texts.labelLarge.font
                color: Theme.colors.primary
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: link.copy()
        }
    }
}
