import QtQuick
import Tavirol

// The sound page: the voice choice, sounds, translation playback, sound effects and
// vibration, without a section title.
UserPreferencesPage {
    id: page
    objectName: "userPreferencesSoundScreen"
    title: I18n.t("userPreferences.menu.sound")

    UserPreferencesSectionAudio {
        width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
        showSwitches: true
        showTitle: false
        showTranslationPlayback: true
    }
}
