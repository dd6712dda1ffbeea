import QtQuick
import Tavirol

// The action sheet of one saved term, opened under the modal name "termActionsMenu". A tap
// on the extra action closes the sheet with "extra".
Column {
    id: sheet
    objectName: "termActionsModal"
    property int termId: -1
    // Optional extra action: its label key, icon name and whether it replaces the standard ones.
    property string extraLabel
    property string extraIcon
    property bool extraReplaces: false
    signal extraTriggered()
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 390
    topPadding: 24
    bottomPadding: 32

    TermActionsModel {
        id: actions
        termId: sheet.termId
        replacesStandard: sheet.extraLabel.length > 0 && sheet.extraReplaces
    }

    component ActionRow: Item {
        id: row
        property string label
        property string icon
        property color tint: Theme.colors.onSurface
        signal triggered()
        width: row.parent ? row.parent.width : 0
        height: 64
        opacity: row.enabled ? 1 : 0.4
        Text {
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            text: I18n.t(row.label)
            font: Theme.texts.bodyLarge.font
            color: row.tint
        }
        Image {
            anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            width: 24
            height: 24
            source: row.icon.length > 0 ? Assets.icon(row.icon) : ""
        }
        MouseArea { anchors.fill: parent; onClicked: row.triggered() }
    }

    Text {
        objectName: "termActionsTitle"
        x: 24
        width: sheet.width - 48
        text: actions.title
        font: Theme.texts.displayMedium.font
        renderType: Theme.texts.displayMedium.renderType
        color: Theme.colors.onSurface
        elide: Text.ElideRight
        bottomPadding: 8
    }
    ActionRow {
        objectName: "termActionEdit"
        label: "common.actions.edit"
        icon: "pen24"
        onTriggered: actions.edit(sheet.sheetKey)
    }
    ActionRow {
        objectName: "termActionPicture"
        visible: actions.pictureAction
        label: "word_picture.button"
        icon: "addPhoto24"
        tint: Theme.colors.primary
        onTriggered: actions.openPicture(sheet.sheetKey)
    }
    ActionRow {
        objectName: "termActionManage"
        visible: actions.standardActions
        label: "wordList.termTile.manageButton"
        icon: "manage24"
        onTriggered: {
            AppNavigation.closeSheet(sheet.sheetKey);
            AppNavigation.openSheet("qrc:/Tavirol/features/word_list/WordListTermManageListsModal.qml", {termId: sheet.termId},
                                    "termManageLists", "dynamic", {padding: 32, bottomPadding: 32});
        }
    }
    ActionRow {
        objectName: "termActionLearned"
        visible: actions.standardActions
        enabled: !actions.busy
        label: actions.learned ? "wordList.termTile.bringBack" : "wordList.termTile.markAsLearned"
        icon: actions.learned ? "refresh24" : "verified24"
        onTriggered: actions.toggleLearned(sheet.sheetKey)
    }
    ActionRow {
        objectName: "termActionExtra"
        visible: sheet.extraLabel.length > 0
        label: sheet.extraLabel
        icon: sheet.extraIcon
        onTriggered: {
            AppNavigation.closeSheet(sheet.sheetKey, "extra");
            sheet.extraTriggered();
        }
    }
    Rectangle {
        visible: actions.standardActions
        x: 24
        width: sheet.width - 48
        height: 1
        color: Theme.dividerColor
    }
    ActionRow {
        objectName: "termActionDelete"
        visible: actions.standardActions
        label: "common.actions.delete"
        icon: "trash24"
        tint: Theme.colors.error
        onTriggered: actions.openDeleteConfirmation(sheet.sheetKey)
    }
}
