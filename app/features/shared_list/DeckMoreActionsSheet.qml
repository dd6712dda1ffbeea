import QtQuick
import Tavirol

// The more actions of another learner's shared list: one row that leads to the report
// sheet. Tapping it closes this sheet with "report"; the preview then opens the report.
Column {
    id: sheet
    objectName: "deckMoreActionsSheet"
    property int sheetKey: 0
    width: parent ? parent.width : 390

    Item {
        id: row
        objectName: "deckMoreReport"
        width: sheet.width
        height: 56
        Accessible.role: Accessible.Button
        Accessible.name: I18n.t("shared_list.report.title")
        Rectangle {
            anchors.fill: parent
            color: Theme.withOpacity(Theme.colors.onSurface, area.pressed ? 0.08 : 0)
        }
        TintedIcon {
            id: flag
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            width: 24
            height: 24
            source: Assets.icon("flag24")
            color: Theme.colors.onSurface
        }
        Text {
            objectName: "deckMoreReportText"
            anchors { left: flag.right; leftMargin: 16; right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            elide: Text.ElideRight
            text: I18n.t("shared_list.report.title")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: AppNavigation.closeSheet(sheet.sheetKey, "report")
        }
    }
}
