import QtQuick
import Tavirol

// The controls above a shared list's words: count, search, the three tabs, the order
// button and select-all. The preview keeps every choice.
Column {
    id: controls
    objectName: "sharedListWordsControls"
    property SharedListPreviewViewModel preview
    spacing: 12
    topPadding: 20
    bottomPadding: 12
    leftPadding: 24
    rightPadding: 24
    readonly property real inner: width - 48

    Item {
        width: controls.inner
        height: titleRow.height
        Row {
            id: titleRow
            Text {
                text: I18n.t("shared_list.deck.words_title")
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
            }
            Text {
                text: "  " + (controls.preview ? controls.preview.totalCount : 0)
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurfaceVariant
            }
        }
        Text {
            id: newText
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            visible: controls.preview && controls.preview.newCount >= 0
            text: controls.preview ? I18n.plural("shared_list.preview.new_for_you", controls.preview.newCount, [String(controls.preview.newCount)]) : ""
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
    Rectangle {
        width: controls.inner
        height: 44
        radius: 12
        color: Theme.withOpacity(Theme.colors.onSurface, 0.04)
        LineIcon {
            objectName: "sharedListSearchIcon"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            width: 20
            height: 20
            name: "search"
            color: Theme.colors.onSurfaceVariant
        }
        TextInput {
            id: search
            objectName: "sharedListSearch"
            anchors { fill: parent; leftMargin: 40; rightMargin: 16 }
            verticalAlignment: TextInput.AlignVCenter
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            text: controls.preview ? controls.preview.search : ""
            onTextEdited: controls.preview.search = text
        }
        Text {
            visible: search.text.length === 0
            anchors { left: parent.left; leftMargin: 40; verticalCenter: parent.verticalCenter }
            text: I18n.t("wordList.search.hint")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
        }
    }
    WordListPillTabs {
        objectName: "sharedListTabs"
        visible: controls.preview && controls.preview.newCount >= 0
        width: controls.inner
        items: controls.preview ? [
            { label: I18n.t("word_list_page.status.all"), count: controls.preview.totalCount, value: "all" },
            { label: I18n.t("shared_list.preview.tab_new"), count: controls.preview.newCount, value: "fresh" },
            { label: I18n.t("shared_list.preview.in_your_words"), count: controls.preview.haveCount, value: "have" }
        ] : []
        selected: controls.preview ? controls.preview.showing : "all"
        onActivated: value => controls.preview.showing = value
    }
    Item {
        width: controls.inner
        height: 40
        Rectangle {
            objectName: "deckSortButton"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            width: Math.min(parent.width - 120, sortLabel.implicitWidth) + 48
            height: 36
            radius: 18
            color: Theme.withOpacity(Theme.colors.onSurface, 0.04)
            Text {
                id: sortLabel
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                width: parent.width - 48
                text: controls.preview ? I18n.t(controls.preview.orderLabel) : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
            // the chevron turned a quarter to point down
            TintedIcon {
                objectName: "deckSortChevron"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: 16
                height: 16
                rotation: 90
                source: Assets.icon("chevronRight16")
                color: Theme.colors.onSurface
            }
            MouseArea { anchors.fill: parent; onClicked: controls.preview.openSort() }
        }
        Row {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 8
            // The word cards' settings, as for words to add.
            Item {
                objectName: "sharedListTileSettings"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                Accessible.role: Accessible.Button
                Accessible.name: I18n.t("word_list_page.settings.title")
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: Theme.withOpacity(Theme.colors.onSurface, settingsArea.pressed ? 0.12 : 0)
                }
                TintedIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    source: Assets.icon("settings24")
                    color: Theme.colors.outline
                }
                MouseArea {
                    id: settingsArea
                    anchors.fill: parent
                    onClicked: AppNavigation.openSheet(Qt.resolvedUrl("../word_list/WordListSettingsSheet.qml"),
                                                       {isForWordsToAdd: true}, "wordListSettings", "dynamic",
                                                       {padding: 32, bottomPadding: 40})
                }
            }
            AppButton {
                objectName: "sharedListSelectAll"
                visible: controls.preview && controls.preview.canSelectAll
                anchors.verticalCenter: parent.verticalCenter
                presets: ["filledTertiary", "small"]
                text: controls.preview && controls.preview.allVisibleSelected ? I18n.t("word_list_page.selection.deselect_all")
                                                                               : I18n.t("word_list_page.selection.select_all")
                onClicked: controls.preview.selectAll()
            }
        }
    }
    Text {
        visible: controls.preview && controls.preview.noneVisible
        width: controls.inner
        horizontalAlignment: Text.AlignHCenter
        topPadding: 16
        bottomPadding: 16
        text: I18n.t("shared_list.pick.empty")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
}
