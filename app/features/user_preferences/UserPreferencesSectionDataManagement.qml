import QtQuick
import Tavirol

// The My words section: export, import, and the two destructive resets. The whole row is
// the tap target.
Section {
    id: section
    objectName: "userPreferencesSectionDataManagement"
    title: ""

    DataManagementSectionModel { id: model }

    SettingsBox {
        UserPreferencesTile {
            objectName: "exportWordsTile"
            title: I18n.t("userPreferences.dataManagement.export.label")
            description: I18n.t("userPreferences.dataManagement.export.description")
            action: "none"
            divider: true
            onTapped: model.exportWords()
        }
        UserPreferencesTile {
            objectName: "importWordsTile"
            title: I18n.t("userPreferences.dataManagement.import.label")
            description: I18n.t("userPreferences.dataManagement.import.description")
            action: "none"
            divider: true
            onTapped: model.openImport()
        }
        UserPreferencesTile {
            objectName: "resetCurrentTile"
            title: model.resetCurrentLabel
            description: I18n.t("userPreferences.dataManagement.resetCurrent.description")
            action: "none"
            destructive: true
            divider: true
            onTapped: model.resetCurrent()
        }
        UserPreferencesTile {
            objectName: "resetAllTile"
            title: I18n.t("userPreferences.dataManagement.resetAll.label")
            description: I18n.t("userPreferences.dataManagement.resetAll.description")
            action: "none"
            destructive: true
            onTapped: model.resetAll()
        }
    }
}
