pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The control row above the terms: the sort order (a tap opens the sort sheet), the filter
// button with its count, and the selection controls (select all or the card settings, then
// the selection-mode switch). Where the selection mode cannot be switched (the deck-word
// picker) the settings and select-all both show and there is no mode switch.
Item {
    id: panel
    objectName: "wordListSortPanel"
    required property WordListViewModel view
    implicitHeight: 40

    Rectangle {
        id: sortBox
        objectName: "wordListSortSelector"
        height: 40
        width: Math.min(implicitWidthOfText + 44, panel.width - filterButton.width - rightPart.width - 16)
        readonly property real implicitWidthOfText: panel.view.selectionMode ? 0 : sortText.implicitWidth
        radius: 12
        color: Theme.withOpacity(Theme.colors.primary, 0.08)
        Text {
            id: sortText
            objectName: "wordListSortLabel"
            visible: !panel.view.selectionMode
            x: 12
            width: sortBox.width - 40
            anchors.verticalCenter: parent.verticalCenter
            text: panel.view.sortLabel
            elide: Text.ElideRight
            font: Theme.texts.labelLarge.font
            color: Theme.colors.onSurface
        }
        ImageAsset {
            visible: panel.view.selectionMode
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: Assets.icon("sort16")
            Accessible.name: panel.view.sortLabel
        }
        ImageAsset {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            rotation: 90
            source: Assets.icon("chevronRight16")
        }
        MouseArea {
            anchors.fill: parent
            onClicked: AppNavigation.openSheet(Qt.resolvedUrl("WordListSortSheet.qml"), {}, "termsListSortBySelection",
                                               "dynamic", {padding: 32, bottomPadding: 40})
        }
    }

    Rectangle {
        id: filterButton
        objectName: "wordListFilterButton"
        anchors.left: sortBox.right
        anchors.leftMargin: 8
        width: 40
        height: 40
        radius: 12
        color: panel.view.filterCount > 0 ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
        Accessible.name: I18n.t("word_list_page.filters.title")
        Column {
            anchors.centerIn: parent
            spacing: 3
            Repeater {
                model: [18, 12, 6]
                Rectangle {
                    required property var modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Number(modelData)
                    height: 2
                    radius: 1
                    color: panel.view.filterCount > 0 ? Theme.colors.onPrimary : Theme.colors.onSurface
                }
            }
        }
        Rectangle {
            objectName: "wordListFilterBadge"
            visible: panel.view.filterCount > 0
            x: parent.width - 12
            y: -6
            width: Math.max(18, badgeText.implicitWidth + 8)
            height: 18
            radius: 9
            color: Theme.colors.error
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: String(panel.view.filterCount)
                font: Theme.texts.labelSmall.font
                color: "white"
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: AppNavigation.openSheet(Qt.resolvedUrl("WordListFilterSheet.qml"), {view: panel.view}, "wordListFilters",
                                               "dynamic", {padding: 32, bottomPadding: 40})
        }
    }

    Row {
        id: rightPart
        anchors.right: parent.right
        spacing: 8
        Item {
            visible: !panel.view.canToggleSelection
            width: 40
            height: 40
            ImageAsset {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: Assets.icon("settings24")
            }
            MouseArea {
                objectName: "wordListPickerSettingsButton"
                anchors.fill: parent
                onClicked: AppNavigation.openSheet(Qt.resolvedUrl("WordListSettingsSheet.qml"), {isForWordsToAdd: false},
                                                   "wordListSettings", "dynamic", {padding: 32, bottomPadding: 40})
            }
        }
        Item {
            width: panel.view.selectionMode ? selectAll.implicitWidth : 40
            height: 40
            AppButton {
                id: selectAll
                objectName: "select-all"
                anchors.verticalCenter: parent.verticalCenter
                visible: opacity > 0
                opacity: panel.view.selectionMode ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 220 } }
                presets: ["small", "filledTertiary"]
                text: I18n.t(panel.view.allShownSelected ? "word_list_page.selection.deselect_all"
                                                         : "word_list_page.selection.select_all")
                onClicked: panel.view.allShownSelected ? panel.view.deselectAll() : panel.view.selectAll()
            }
            Item {
                objectName: "wordListSettingsButton"
                anchors.fill: parent
                visible: opacity > 0 && panel.view.canToggleSelection
                opacity: panel.view.selectionMode ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 220 } }
                ImageAsset {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    source: Assets.icon("settings24")
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: AppNavigation.openSheet(Qt.resolvedUrl("WordListSettingsSheet.qml"), {isForWordsToAdd: false},
                                                       "wordListSettings", "dynamic", {padding: 32, bottomPadding: 40})
                }
            }
        }
        Rectangle {
            objectName: "wordListSelectionModeButton"
            visible: panel.view.canToggleSelection
            width: 40
            height: 40
            radius: 12
            color: panel.view.selectionMode ? Theme.colors.surfaceContainerHighest : Theme.colors.primary
            Text {
                visible: !panel.view.selectionMode
                anchors.centerIn: parent
                text: "\u2611"
                font.pixelSize: 20
                color: Theme.colors.onPrimary
            }
            ImageAsset {
                visible: panel.view.selectionMode
                anchors.centerIn: parent
                width: 24
                height: 24
                source: Assets.icon("cross24")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.view.toggleSelectionMode()
            }
        }
    }
}
