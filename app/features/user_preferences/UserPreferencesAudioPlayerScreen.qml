import QtQuick
import Tavirol

// The listening page: content types, number of plays and the pause between spoken items.
UserPreferencesPage {
    id: page
    objectName: "userPreferencesAudioPlayerScreen"
    title: I18n.t("userPreferences.menu.audioPlayer")

    UserPreferencesListeningSections {
        width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
    }
}
