pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The bulk actions for the selected terms: mark as learned, bring back to practice, manage
// lists, the host's extra action when it has one, and delete; an entry closes the sheet
// first, then runs. A host whose extra action replaces the standard ones shows it alone.
Column {
    id: sheet
    objectName: "wordListSelectionActionsSheet"
    property WordListViewModel view: null
    property int sheetKey: 0
    readonly property bool showStandard: sheet.view ? sheet.view.showStandardActions : true
    readonly property bool showExtra: sheet.view ? sheet.view.hasExtraAction : false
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
    Repeater {
        model: {
            const standard = sheet.showStandard;
            const entries = standard ? [
                {name: "markLearned", label: I18n.t("word_list_page.selection.mark_as_learned"), icon: "check16"},
                {name: "markNeeded", label: I18n.t("word_list_page.selection.mark_as_needed_to_learn"), icon: "refresh24"},
                {name: "manage", label: I18n.t("word_list_page.selection.add_to_group_button"), icon: "manage24"}
            ] : [];
            if (sheet.showExtra)
                entries.push({name: "extra", label: sheet.view.extraActionLabel, icon: sheet.view.extraActionIcon});
            if (standard)
                entries.push({name: "delete", label: I18n.t("word_list_page.selection.delete_selected"), icon: "trash24"});
            return entries;
        }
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
            readonly property string label: String(entry.modelData.label)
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
            // In the entry's text colour (the delete entry's included).
            TintedIcon {
                objectName: "bulkActionIcon_" + String(entry.modelData.name)
                anchors.right: parent.right
                anchors.rightMargin: entry.rightPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: Assets.icon(String(entry.modelData.icon))
                color: entry.style.foreground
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
                    else if (name === "extra") view.runExtraAction();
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
