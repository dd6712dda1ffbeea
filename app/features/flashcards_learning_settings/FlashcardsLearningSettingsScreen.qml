import QtQuick
import Tavirol

// The lesson settings: the learning group of the settings menu (lesson size, card types,
// card display) and the sound row. The lesson takes the changes when this page closes.
Rectangle {
    id: page
    objectName: "flashcardsLearningSettingsScreen"
    color: Theme.pageBackground

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("learning_pages.settings.pageTitle")
        showBackButton: true
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.height + 32
        clip: true
        Column {
            id: column
            x: Theme.sizes.screenPaddingHorizontal
            width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
            spacing: 28
            SettingsLearningGroup { width: column.width }
            Column {
                width: column.width
                spacing: 8
                Text {
                    text: I18n.t("userPreferences.menu.soundGroup")
                    font: Theme.texts.titleSmall.font
                    color: Theme.colors.onSurfaceVariant
                }
                Rectangle {
                    objectName: "lessonSettingsSoundRow"
                    width: column.width
                    height: 56
                    radius: 16
                    color: Theme.colors.surface
                    Text {
                        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                        text: I18n.t("userPreferences.menu.sound")
                        font: Theme.texts.bodyLarge.font
                        color: Theme.colors.onSurface
                    }
                    Image {
                        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                        width: 16
                        height: 16
                        source: Assets.icon("chevronRight16")
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: AppNavigation.pushNamed("settingsSound")
                    }
                }
            }
        }
    }
}
