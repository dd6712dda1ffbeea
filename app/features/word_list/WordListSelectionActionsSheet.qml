pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The bulk actions for the selected terms: mark as learned, bring back to practice, manage
// lists and delete; an entry closes the sheet first, then runs.
Column {
    id: sheet
    objectName: "wordListSelectionActionsSheet"
    property WordListViewModel view: null
    property int sheetKey: 0
    property bool showStandard: !(sheet.view && sheet.view.extraActionReplacesStandard())
    // The host's own action for the selection (a deck page's removal), when it has one.
    readonly property string extraLabel: sheet.view ? sheet.view.extraActionLabel() : ""
    width: parent ? parent.width : 390
    spacing: 12

    function run(action) {
        AppNavigation.closeSheet(sheet.sheetKey);
        action();
    }

    Text {
        width: sheet.width
        text: sheet.view ? sheet.view.pluralText("word_list_page.selection.bulk_actions.title", sheet.view.selectedCount) : ""
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    AppButton {
        id: extra
        objectName: "bulkAction_extra"
        visible: sheet.extraLabel !== ""
        width: sheet.width
        presets: ["filledTertiary", "minimumSize:56"]
        text: sheet.extraLabel
        onClicked: {
            const view = sheet.view;
            sheet.run(() => { if (view) view.applyExtraAction(); });
        }
    }
    Repeater {
        model: sheet.showStandard ? [
            {name: "markLearned", label: "word_list_page.selection.mark_as_learned", icon: "check16"},
            {name: "markNeeded", label: "word_list_page.selection.mark_as_needed_to_learn", icon: "refresh24"},
            {name: "manage", label: "word_list_page.selection.add_to_group_button", icon: "manage24"},
            {name: "delete", label: "word_list_page.selection.delete_selected", icon: "trash24"}
        ] : []
        // A full-width filled button in the tertiary style (the delete entry in the error
        // style) with its text at the left and its icon at the right.
        delegate: AppButton {
            id: entry
            required property var modelData
            readonly property bool danger: String(entry.modelData.name) === "delete"
            objectName: "bulkAction_" + String(entry.modelData.name)
            width: sheet.width
            presets: [entry.danger ? "filledError" : "filledTertiary", "minimumSize:56"]
            // The label and the icon lie over the button; its own centred label stays empty.
            readonly property string label: I18n.t(String(entry.modelData.label))
            Accessible.name: entry.label
            Text {
                x: entry.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                width: entry.availableWidth - 32
                text: entry.label
                font: entry.style.font
                color: entry.style.foreground
                elide: Text.ElideRight
            }
            ImageAsset {
                anchors.right: parent.right
                anchors.rightMargin: entry.rightPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: Assets.icon(String(entry.modelData.icon))
            }
            onClicked: {
                const view = sheet.view;
                if (!view)
                    return;
                const ids = view.selectedTermIds();
                const name = String(entry.modelData.name);
                sheet.run(() => {
                    if (name === "markLearned") view.markSelectedAsLearned();
                    else if (name === "markNeeded") view.markSelectedAsNeededToLearn();
                    else if (name === "manage")
                        AppNavigation.openSheet(Qt.resolvedUrl("WordListSelectionManageGroupsSheet.qml"), {termIds: ids},
                                                "wordListSelectionManageGroups", "dynamic", {padding: 32, bottomPadding: 32});
                    else view.confirmDeleteSelected();
                });
            }
        }
    }
    AppButton {
        objectName: "bulkActionsClose"
        width: sheet.width
        kind: "text"
        text: I18n.t("common.actions.close")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey)
    }
}
