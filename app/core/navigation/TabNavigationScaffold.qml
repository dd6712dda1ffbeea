pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The tab shell: the tab navigator's pages above a bar of five tab items. The selected
// index and what a tap does are AppNavigation's.
Rectangle {
    id: shell
    objectName: "tabNavigationScaffold"
    color: Theme.pageBackground

    // Shared-list codes open their preview over the shell.
    SharedListLinkHost {}

    PageStack {
        objectName: "tabStack"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: tabBar.top }
        model: AppNavigation.tabPages
    }

    Rectangle {
        id: tabBar
        objectName: "tabBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 70
        color: Theme.colors.surface

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: Theme.dividerColor
        }

        Row {
            anchors.fill: parent
            Repeater {
                model: AppNavigation.tabItems
                delegate: Item {
                    id: tabCell
                    required property int index
                    required property var modelData
                    objectName: "tab_" + modelData.name
                    width: tabBar.width / 5
                    height: tabBar.height
                    Loader {
                        anchors.fill: parent
                        Component.onCompleted: {
                            if (tabCell.modelData.iconUrl.toString().length > 0)
                                setSource(tabCell.modelData.iconUrl,
                                          { active: tabCell.modelData.active, photoUrl: tabCell.modelData.photoUrl })
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: AppNavigation.tapTab(tabCell.index)
                    }
                }
            }
        }
    }
}
