pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The plain page of a screen that is not built yet: it names its route and shows what
// the route read from the location.
Rectangle {
    id: page
    objectName: "placeholderPage"
    property string routeName
    property string location
    property var parameters: []
    color: Theme.pageBackground

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.routeName
        showBackButton: AppNavigation.canPop
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        anchors.margins: Theme.sizes.screenPaddingHorizontal
        spacing: 8
        Text {
            objectName: "placeholderRouteName"
            text: page.routeName
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
        }
        Text {
            objectName: "placeholderLocation"
            text: page.location
            font: Theme.texts.labelLarge.font
            color: Theme.colors.onSurfaceVariant
            width: parent.width
            wrapMode: Text.WrapAnywhere
        }
        Repeater {
            model: page.parameters
            delegate: Text {
                required property string modelData
                objectName: "placeholderParameter"
                text: modelData
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
        }
    }
}
