import QtQuick
import Tavirol

// The frame of a settings page: the app bar with the title and the back button over a
// scrolling column of sections, 32 apart.
Rectangle {
    id: page
    objectName: "userPreferencesPage"
    property string title
    default property alias sections: column.data
    color: Theme.pageBackground

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.title
        showBackButton: true
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.height + 48
        clip: true
        Column {
            id: column
            y: 16
            x: Theme.sizes.screenPaddingHorizontal
            width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
            spacing: 32
        }
    }
}
