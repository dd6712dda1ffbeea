import QtQuick
import Tavirol

// The profile tab: the app bar with the current pair's chip, who is signed in, the settings
// menu, the log-out button and the version, in one scrolling column.
Rectangle {
    id: page
    objectName: "profileScreen"
    color: Theme.pageBackground

    // Staff and testers get the debug row at the end of the settings menu.
    DebugMenuGate { menu: menuGroups.settingsModel }

    Flickable {
        id: scroll
        objectName: "profileScroll"
        anchors.fill: parent
        contentHeight: column.height
        clip: true
        Column {
            id: column
            width: page.width
            TabScreenAppBar {
                width: page.width
                padding: 16
                color: "transparent"
                title: I18n.t("pages.profile")
                CurrentPairChip {
                    id: pairChip
                    onTapped: pairChip.openPicker(I18n.t("pages.profile"), scroll.contentY)
                }
            }
            Rectangle {
                x: 32
                width: page.width - 64
                height: 1
                color: Theme.colors.outlineVariant
            }
            Column {
                x: 32
                width: page.width - 64
                UserInfo { width: parent.width }
                Item { width: 1; height: 56 }
                SettingsMenuGroups {
                    id: menuGroups
                    width: parent.width
                }
                Item { width: 1; height: 32 }
                SettingsLogOutButton { width: parent.width }
                Item { width: 1; height: 28 }
                TechInfoSection { width: parent.width }
                Item { width: 1; height: 32 }
            }
        }
    }
}
