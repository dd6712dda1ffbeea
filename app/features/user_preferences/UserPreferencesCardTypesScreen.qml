pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The card types page: one switch per card type; the last one on cannot be turned off.
UserPreferencesPage {
    id: page
    objectName: "userPreferencesCardTypesScreen"
    title: I18n.t("userPreferences.menu.cardTypes")

    CardTypesSectionModel { id: types }

    Section {
        width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
        title: I18n.t("userPreferences.cardTypes.title")
        subtitle: types.subtitle
        SettingsBox {
            Repeater {
                model: types.rows
                delegate: UserPreferencesTile {
                    id: typeTile
                    required property var modelData
                    required property int index
                    objectName: "cardType_" + typeTile.modelData.type
                    title: typeTile.modelData.title
                    value: typeTile.modelData.on
                    disabled: typeTile.modelData.disabled
                    tooltip: types.tooltip
                    divider: typeTile.index < types.rows.length - 1
                    onTapped: types.toggle(typeTile.modelData.type)
                }
            }
        }
    }
}
