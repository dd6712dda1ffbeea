import QtQuick
import Tavirol

// The My words page: one untitled section to take terms out, bring them in, or wipe them.
UserPreferencesPage {
    id: page
    objectName: "userPreferencesMyWordsScreen"
    title: I18n.t("userPreferences.menu.myWords")

    UserPreferencesSectionDataManagement {
        width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
    }
}
