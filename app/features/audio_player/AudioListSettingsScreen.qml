import QtQuick
import Tavirol

// The player's listening settings ("/recording/settings"): the voice row and the three
// listening sections. Leaving after a change renders the recording again.
Rectangle {
    id: page
    objectName: "audioListSettingsScreen"
    color: Theme.pageBackground

    AudioListSettingsViewModel { id: settings }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("audio_list_settings.title")
        bottomBorder: true
        backAction: function() { settings.leave() }
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.height + 80
        clip: true
        Column {
            id: column
            y: 24
            x: 32
            width: page.width - 64
            spacing: 40
            UserPreferencesSectionAudio {
                width: column.width
                showSwitches: false
                showTitle: true
            }
            UserPreferencesListeningSections {
                width: column.width
                spacing: 40
            }
        }
    }
}
