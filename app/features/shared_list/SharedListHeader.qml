import QtQuick
import Tavirol

// The header of a shared list's preview: title with the more-actions button,
// owner and size, description and the opening count.
Column {
    id: header
    objectName: "sharedListHeader"
    property SharedListPreviewViewModel preview
    spacing: 8
    topPadding: 8
    leftPadding: 24
    rightPadding: 24

    Item {
        width: header.width - 48
        height: Math.max(title.implicitHeight, 40)
        Text {
            id: title
            anchors { left: parent.left; right: more.left; verticalCenter: parent.verticalCenter }
            wrapMode: Text.Wrap
            text: header.preview ? header.preview.title : ""
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
        }
        // An icon button of three horizontal dots that opens the more actions.
        Item {
            id: more
            objectName: "sharedListMore"
            visible: header.preview && !header.preview.isOwn
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: visible ? 40 : 0
            height: 40
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t("components.termTile.more")
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: Theme.withOpacity(Theme.colors.onSurface, moreArea.pressed ? 0.12 : 0)
            }
            Row {
                anchors.centerIn: parent
                spacing: 4
                Repeater {
                    model: 3
                    Rectangle { width: 5; height: 5; radius: 2.5; color: Theme.colors.onSurface }
                }
            }
            MouseArea {
                id: moreArea
                anchors.fill: parent
                onClicked: header.preview.openMoreActions()
            }
        }
    }
    Text {
        width: header.width - 48
        wrapMode: Text.Wrap
        text: header.preview ? header.preview.ownerLine : ""
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
    Text {
        visible: text.length > 0
        width: header.width - 48
        wrapMode: Text.Wrap
        text: header.preview ? header.preview.description : ""
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
    }
    Row {
        objectName: "sharedListOpened"
        spacing: 4
        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: Assets.icon("visibilityOn16")
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: header.preview ? header.preview.openedText : ""
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
}
