pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The desktop's share sheet: a shared file's picture (or its name), its full path and its
// text with "Open folder" and "Copy"; or a shared link, already on the clipboard, with
// "Copy". Closing it without an action counts as dismissed.
Column {
    id: sheet
    objectName: "desktopShareSheet"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    property string path: ""
    property string caption: ""
    property string link: ""
    property QtObject session: null
    width: parent ? parent.width : 342
    spacing: 12

    DesktopShareSheetModel {
        id: share
        path: sheet.path
        caption: sheet.caption
        link: sheet.link
        session: sheet.session
    }

    Text {
        objectName: "desktopShareSheetTitle"
        width: sheet.width
        text: I18n.t("desktop_share_sheet.title")
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }

    // The file: its picture, else its name on a tile.
    Rectangle {
        objectName: "desktopShareSheetPreview"
        visible: !share.isLink
        width: sheet.width
        height: share.isPicture ? Math.min(260, Math.max(120, picture.implicitHeight > 0 ? sheet.width * picture.implicitHeight / Math.max(1, picture.implicitWidth) : 200)) : 72
        radius: 16
        color: "#F4F0DE"
        clip: true
        Image {
            id: picture
            objectName: "desktopShareSheetPicture"
            visible: share.isPicture
            anchors.fill: parent
            anchors.margins: 8
            source: share.pictureUrl
            fillMode: Image.PreserveAspectFit
            asynchronous: false
            sourceSize.width: 600
        }
        Text {
            objectName: "desktopShareSheetFileName"
            visible: !share.isPicture
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            text: share.fileName
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
            elide: Text.ElideMiddle
        }
    }
    Text {
        objectName: "desktopShareSheetPath"
        visible: !share.isLink
        width: sheet.width
        text: share.path
        font: Theme.texts.bodySmall.font
        color: "#6E6A58"
        wrapMode: Text.WrapAnywhere
    }
    Text {
        objectName: "desktopShareSheetText"
        visible: !share.isLink && share.hasCaption
        width: sheet.width
        text: share.caption
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
        maximumLineCount: 6
        elide: Text.ElideRight
    }

    // The link, already on the clipboard.
    Rectangle {
        visible: share.isLink
        width: sheet.width
        height: linkText.implicitHeight + 32
        radius: 16
        color: "#F4F0DE"
        Text {
            id: linkText
            objectName: "desktopShareSheetLink"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            text: share.link
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            wrapMode: Text.WrapAnywhere
        }
    }
    Text {
        objectName: "desktopShareSheetNotice"
        visible: share.isLink || share.copied
        width: sheet.width
        text: share.isLink ? I18n.t("desktop_share_sheet.link_copied") : I18n.t("desktop_share_sheet.copied")
        font: Theme.texts.bodySmall.font
        color: "#6E6A58"
        wrapMode: Text.Wrap
    }

    // Side by side while both labels fit half the width; else one above the other, so that no
    // label is cut.
    Flow {
        id: actions
        width: sheet.width
        spacing: 12
        readonly property real half: (sheet.width - 12) / 2
        // What each label needs (a full-width preset's implicit width is its parent's).
        readonly property bool sideBySide: openFolder.implicitContentWidth + openFolder.leftPadding + openFolder.rightPadding <= half
                                           && copyButton.implicitContentWidth + copyButton.leftPadding + copyButton.rightPadding <= half
        AppButton {
            id: openFolder
            objectName: "desktopShareSheetOpenFolder"
            visible: !share.isLink
            width: actions.sideBySide ? actions.half : sheet.width
            text: I18n.t("desktop_share_sheet.open_folder")
            presets: ["filledTertiary", "minimumSize:56"]
            onClicked: share.openFolder()
        }
        AppButton {
            id: copyButton
            objectName: "desktopShareSheetCopy"
            width: share.isLink || !actions.sideBySide ? sheet.width : actions.half
            text: I18n.t("desktop_share_sheet.copy")
            presets: ["filledPrimary", "minimumSize:56"]
            onClicked: share.copy()
        }
    }
}
