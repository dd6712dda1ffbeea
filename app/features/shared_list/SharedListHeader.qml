import QtQuick
import Tavirol

// The header of a shared list's preview: handle, title with the more-actions button,
// owner and size, description and the opening count.
Column {
    id: header
    objectName: "sharedListHeader"
    property SharedListPreviewViewModel preview
    spacing: 8
    topPadding: 8
    leftPadding: 24
    rightPadding: 24

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 40; height: 4; radius: 2
        color: Theme.colors.outlineVariant
    }
    Item {
        width: header.width - 48
        height: Math.max(title.implicitHeight, 40)
        Text {
            id: title
            anchors { left: parent.left; right: more.left; verticalCenter: parent.verticalCenter }
            wrapMode: Text.Wrap
            text: header.preview ? header.preview.title : ""
            font: Theme.texts.displayMedium.font
            color: Theme.colors.onSurface
        }
        AppButton {
            id: more
            objectName: "sharedListMore"
            visible: header.preview && !header.preview.isOwn
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: visible ? 40 : 0
            presets: ["text"]
            text: "•••"
            onClicked: header.preview.openReport()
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
    Text {
        text: "👁 " + (header.preview ? header.preview.openedText : "")
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }
}
