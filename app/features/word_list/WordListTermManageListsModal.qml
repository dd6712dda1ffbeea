import QtQuick
import Tavirol

// The lists of one term: a tap puts it into a list or takes it out.
Column {
    id: sheet
    objectName: "wordListTermManageListsModal"
    property real termId: -1
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 12

    WordListMembershipModel {
        id: membership
        singleTerm: true
        termIds: [sheet.termId]
    }

    Text {
        text: I18n.t("wordList.manageGroups.title")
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
