pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The desktop's picture library: the folders and pictures of a folder; a folder opens, a
// picture closes the page with its path, the close button with nothing.
Rectangle {
    id: page
    objectName: "photoFileChooserPage"
    property int pageKey: 0
    // The file suffixes listed; the pictures' when empty.
    property var suffixes: []
    property string titleKey: "termAddition.photo.gallery"
    color: Theme.pageBackground

    PhotoFileChooserModel {
        id: chooser
        Component.onCompleted: if (page.suffixes.length > 0) suffixes = page.suffixes
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t(page.titleKey)
        showBackButton: false
        titleSpacing: 56
    }
    ToolButton {
        objectName: "photoFileChooserClose"
        anchors { left: parent.left; leftMargin: 8; top: bar.top; topMargin: 12 }
        width: 40
        height: 40
        ToolTip.text: I18n.t("common.actions.close")
        Accessible.name: I18n.t("common.actions.close")
        icon.source: Assets.icon("cross24")
        background: Item {}
        onClicked: AppNavigation.closePage(page.pageKey, "")
    }

    Text {
        id: folderLine
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 16 }
        text: chooser.folder
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
        elide: Text.ElideLeft
    }

    // The way up, above the entries. A row of the page, not the list's header component: Qt 6.4's
    // list views create their header in a context of their own, which the bound components of
    // this file refuse, so the row never showed.
    ItemDelegate {
        id: upRow
        objectName: "photoFileChooserUp"
        anchors { left: parent.left; right: parent.right; top: folderLine.bottom; topMargin: 8 }
        visible: chooser.canGoUp
        height: chooser.canGoUp ? 48 : 0
        text: ".."
        onClicked: chooser.up()
    }

    ListView {
        id: list
        anchors { left: parent.left; right: parent.right; top: upRow.bottom; bottom: parent.bottom }
        clip: true
        model: chooser.entries
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            width: list.width
            height: 56
            text: entry.modelData.name + (entry.modelData.isFolder ? "/" : "")
            onClicked: {
                if (entry.modelData.isFolder) chooser.folder = entry.modelData.path
                else AppNavigation.closePage(page.pageKey, entry.modelData.path)
            }
        }
    }
}
