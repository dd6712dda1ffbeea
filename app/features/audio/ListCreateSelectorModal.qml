pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The word-list selector of the create screen: "All words" and the lists with terms, each
// with "<picked>/<terms>"; the current one outlined. A tap on another shows its terms.
Column {
    id: sheet
    objectName: "listCreateSelectorModal"
    property CreateRecordingViewModel picker: null
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 16

    Text {
        width: sheet.width
        text: I18n.t("recordings_page.createListSelectorModal.selectGroup")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Repeater {
        model: sheet.picker ? sheet.picker.listRows : []
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            objectName: "listSelectorRow_" + index
            width: sheet.width
            height: 64
            radius: 16
            color: row.modelData.current ? "transparent" : Theme.colors.surfaceContainerHighest
            border.width: row.modelData.current ? 2 : 0
            border.color: Theme.colors.primary
            Text {
                anchors { left: parent.left; leftMargin: 20; right: count.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                text: String(row.modelData.name)
                elide: Text.ElideRight
                font: Theme.texts.titleSmall.font
                color: Theme.colors.onSurface
            }
            Text {
                id: count
                objectName: "listSelectorCount"
                anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                text: String(row.modelData.count)
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurfaceVariant
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    AppHaptics.lightImpact();
                    sheet.picker.chooseList(row.index);
                    AppNavigation.closeSheet(sheet.sheetKey);
                }
            }
        }
    }
}
