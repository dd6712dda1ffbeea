import QtQuick
import Tavirol

// The lists of the selected terms: a tap puts all of them into a list, or takes them all
// out when every one is in it already. The sheet stays open.
Column {
    id: sheet
    objectName: "wordListSelectionManageGroupsSheet"
    property var termIds: []
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 12

    WordListMembershipModel {
        id: membership
        termIds: sheet.termIds
    }
    Text {
        width: sheet.width
        wrapMode: Text.Wrap
        text: I18n.plural("word_list_page.selection.add_to_group_title", sheet.termIds.length, [String(sheet.termIds.length)])
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    WordListMembershipRows {
        width: sheet.width
        model: membership
    }
    AppButton {
        width: sheet.width
        kind: "text"
        text: I18n.t("common.actions.close")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey)
    }
}
