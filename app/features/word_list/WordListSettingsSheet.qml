pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The card settings: a switch per detail of the term tiles; word and translation are never
// both hidden (the last one shown is locked).
Column {
    id: sheet
    objectName: "wordListSettingsSheet"
    property bool isForWordsToAdd: false
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 8

    WordListSettingsModel {
        id: settings
        isForWordsToAdd: sheet.isForWordsToAdd
    }

    Text {
        text: I18n.t("word_list_page.settings.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Text {
        topPadding: 8
        text: I18n.t("word_list_page.settings.card.section").toUpperCase()
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 1.0
        color: Theme.colors.onSurfaceVariant
    }
    Repeater {
        model: settings.rows
        delegate: Column {
            id: row
            required property var modelData
            required property int index
            width: sheet.width
            Rectangle {
                visible: row.index > 0
                width: row.width
                height: 1
                color: Theme.colors.outlineVariant
            }
            Item {
                width: row.width
                height: 48
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(row.modelData.label)
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurface
                }
                AppSwitch {
                    objectName: "cardSetting_" + String(row.modelData.key)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    value: Boolean(row.modelData.on)
                    disabled: Boolean(row.modelData.locked)
                    onToggled: settings.toggle(String(row.modelData.key))
                }
            }
        }
    }
    Item {
        visible: !sheet.isForWordsToAdd
        width: sheet.width
        height: 48
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.t("modals.spacedRepetitionInfo.title")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
        }
        ImageAsset {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: Assets.icon("info24")
        }
        MouseArea {
            anchors.fill: parent
            Accessible.role: Accessible.Button
            onClicked: AppNavigation.openSheet("qrc:/Tavirol/shared/components/SpacedRepetitionDetailsModal.qml", {},
                                               "spacedRepetitionInfo")
        }
    }
}
