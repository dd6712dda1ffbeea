import QtQuick
import Tavirol

// The profile tab: the user's photo in a circle, or a person outline without one.
TabItem {
    id: tab
    objectName: "navigation_tab.button.profile"
    label: I18n.t("navigation.tabs.profile")
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: tab.active ? Theme.colors.surfaceContainerHighest : "transparent"
        border.color: tab.tint
        border.width: 2
        AvatarPhoto {
            id: photo
            objectName: "avatarPhoto"
            anchors.fill: parent
            anchors.margins: 2
            source: tab.photoUrl
            greyscale: !tab.active
            visible: ready
            opacity: tab.active ? 1.0 : 0.9
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        // the person outline, when there is no photo or it cannot be loaded
        Item {
            visible: !photo.ready
            anchors.centerIn: parent
            width: 24
            height: 24
            Rectangle { x: 7; y: 2; width: 10; height: 10; radius: 5; color: "transparent"; border.color: tab.tint; border.width: 2 }
            Rectangle { x: 3; y: 14; width: 18; height: 10; radius: 5; color: "transparent"; border.color: tab.tint; border.width: 2 }
        }
    }
}
