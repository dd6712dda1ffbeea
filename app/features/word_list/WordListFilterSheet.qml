pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The filter sheet: a chip per filter under its section; a tap toggles it and the sheet
// stays; the footer button shows how many terms are left and closes the sheet.
Column {
    id: sheet
    objectName: "wordListFilterSheet"
    property WordListViewModel view: null
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 12

    WordListFilterModel {
        id: filters
        view: sheet.view
    }

    Item {
        width: sheet.width
        height: 40
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("word_list_page.filters.title")
            font: Theme.texts.titleLarge.font
            color: Theme.colors.onSurface
        }
        AppButton {
            objectName: "wordListFiltersClearAll"
            visible: filters.selectedCount > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            kind: "text"
            text: I18n.t("word_list_page.filters.clear_all")
            onClicked: filters.clearAll()
        }
    }
    Repeater {
        model: filters.sections
        delegate: Column {
            id: section
            required property var modelData
            width: sheet.width
            spacing: 8
            Text {
                topPadding: 4
                text: String(section.modelData.title).toUpperCase()
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.letterSpacing: 1.0
                color: Theme.colors.onSurfaceVariant
            }
            Flow {
                width: section.width
                spacing: 8
                Repeater {
                    model: section.modelData.filters
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        readonly property bool chosen: Boolean(chip.modelData.selected)
                        objectName: "filterChip_" + String(chip.modelData.name)
                        width: chipText.implicitWidth + (chip.chosen ? 44 : 28)
                        height: 34
                        radius: 17
                        color: chip.chosen ? Theme.colors.primaryContainer : Theme.colors.tertiary
                        border.width: chip.chosen ? 1 : 0
                        border.color: Theme.colors.primary
                        Behavior on color { ColorAnimation { duration: 150 } }
                        Accessible.role: Accessible.Button
                        Accessible.checked: chip.chosen
                        Row {
                            anchors.centerIn: parent
                            spacing: 4
                            Text {
                                visible: chip.chosen
                                text: "\u2713"
                                font: Theme.texts.labelLarge.font
                                color: Theme.colors.primary
                            }
                            Text {
                                id: chipText
                                text: String(chip.modelData.label)
                                font: Theme.texts.labelLarge.font
                                color: chip.chosen ? Theme.colors.primary : Theme.colors.onSurface
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: filters.toggle(String(chip.modelData.name))
                        }
                    }
                }
            }
        }
    }
    AppButton {
        objectName: "wordListFiltersShow"
        width: sheet.width
        presets: ["filledPrimary", "minimumSize:56"]
        text: filters.footerText
        onClicked: AppNavigation.closeSheet(sheet.sheetKey)
    }
}
