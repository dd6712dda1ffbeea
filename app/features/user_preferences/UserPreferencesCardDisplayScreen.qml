pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The card display page: which details a card shows before and after the flip.
UserPreferencesPage {
    id: page
    objectName: "userPreferencesCardDisplayScreen"
    title: I18n.t("userPreferences.menu.cardDisplay")

    CardDetailsSectionModel { id: details }

    component DetailRows: SettingsBox {
        id: box
        property var rows: []
        signal detailTapped(int detail)
        Repeater {
            model: box.rows
            delegate: UserPreferencesTile {
                id: detailTile
                required property var modelData
                required property int index
                objectName: detailTile.modelData.key
                title: detailTile.modelData.title
                description: detailTile.modelData.description
                value: detailTile.modelData.on
                disabled: detailTile.modelData.disabled
                divider: detailTile.index < box.rows.length - 1
                onTapped: box.detailTapped(detailTile.modelData.detail)
            }
        }
    }

    Column {
        width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
        spacing: 16
        Section {
            width: parent.width
            title: I18n.t("userPreferences.flashcards.cardDetails.beforeFlip")
            DetailRows {
                rows: details.frontRows
                onDetailTapped: detail => details.toggle(detail, true)
            }
        }
        Section {
            width: parent.width
            title: I18n.t("userPreferences.flashcards.cardDetails.afterFlip")
            DetailRows {
                rows: details.backRows
                onDetailTapped: detail => details.toggle(detail, false)
            }
        }
    }
}
