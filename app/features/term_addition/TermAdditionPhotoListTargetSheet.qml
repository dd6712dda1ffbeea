pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The target of the photo word list: "all words" or one of the user's word lists. A choice
// closes the sheet with {id, name} (id -1 for all words); the current one is outlined.
Rectangle {
    id: sheet
    objectName: "termAdditionPhotoListTargetSheet"
    property int sheetKey: 0
    property real currentId: -1
    color: Theme.colors.surface
    width: parent ? parent.width : 390
    implicitHeight: content.implicitHeight + 48

    PhotoListTargetSheetModel { id: lists }

    component Choice: Rectangle {
        id: choice
        property string label
        property real listId: -1
        readonly property bool current: choice.listId === sheet.currentId
        width: choice.parent ? choice.parent.width : 0
        height: 64
        radius: 16
        color: choice.current ? "transparent" : Theme.colors.surfaceContainerHighest
        border.color: choice.current ? Theme.colors.primary : "transparent"
        border.width: choice.current ? 2 : 0
        Accessible.role: Accessible.Button
        Accessible.name: choice.label
        Text {
            anchors { left: parent.left; leftMargin: 20; right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            text: choice.label
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
            elide: Text.ElideRight
        }
        MouseArea {
            anchors.fill: parent
            onClicked: AppNavigation.closeSheet(sheet.sheetKey, { id: choice.listId, name: choice.listId < 0 ? "" : choice.label })
        }
    }

    Column {
        id: content
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: 8
        Text {
            width: parent.width
            bottomPadding: 8
            text: I18n.t("termAddition.photoList.addTo")
            font: Theme.texts.titleLarge.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Choice {
            objectName: "photoListTargetAll"
            label: I18n.t("wordList.selector.allWords")
            listId: -1
        }
        Repeater {
            model: lists.lists
            delegate: Choice {
                required property var modelData
                objectName: "photoListTargetList"
                label: modelData.name
                listId: modelData.listId
            }
        }
    }
}
