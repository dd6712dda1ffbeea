pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The settings menu: the learning group, then the sound, general, account and about groups
// that SettingsMenuModel lays out (28 apart). Each group is its title above a rounded box of
// rows separated by dividers.
Column {
    id: menu
    objectName: "settingsMenuGroups"
    spacing: 28
    // The profile tab hands the debug menu's opener to it.
    readonly property SettingsMenuModel settingsModel: menuModel

    SettingsMenuModel { id: menuModel }

    SettingsLearningGroup { width: menu.width }

    Repeater {
        model: menuModel.groups
        delegate: Column {
            id: group
            required property var modelData
            objectName: "settingsGroup_" + group.modelData.id
            width: menu.width
            spacing: 8
            Text {
                text: group.modelData.title
                font: Theme.texts.titleSmall.font
                color: Theme.colors.onSurfaceVariant
            }
            Rectangle {
                width: group.width
                height: rowsColumn.height
                radius: 16
                color: Theme.colors.surface
                clip: true
                Column {
                    id: rowsColumn
                    width: parent.width
                    Repeater {
                        model: group.modelData.rows
                        delegate: Rectangle {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: "settingsRow_" + row.modelData.id
                            width: rowsColumn.width
                            height: Math.max(56, rowTitle.implicitHeight + 24)
                            color: "transparent"
                            Text {
                                id: rowTitle
                                objectName: "settingsRowTitle"
                                anchors { left: parent.left; leftMargin: 16; right: rowValue.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                text: row.modelData.title
                                font: Theme.texts.bodyLarge.font
                                color: Theme.colors.onSurface
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Text {
                                id: rowValue
                                objectName: "settingsRowValue"
                                anchors { right: mark.left; rightMargin: mark.width > 0 ? 8 : 0; verticalCenter: parent.verticalCenter }
                                width: Math.min(implicitWidth, 140)
                                text: row.modelData.value
                                font: Theme.texts.bodyMedium.font
                                color: Theme.colors.onSurfaceVariant
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Image {
                                id: mark
                                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                                width: row.modelData.trailing === "none" ? 0 : 16
                                height: 16
                                visible: row.modelData.trailing !== "none"
                                source: row.modelData.trailing === "externalLink" ? Assets.icon("link16") : Assets.icon("chevronRight16")
                            }
                            Rectangle {
                                visible: row.index > 0
                                anchors { left: parent.left; leftMargin: 16; right: parent.right; top: parent.top }
                                height: 1
                                color: Theme.colors.outlineVariant
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: menuModel.activate(row.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
