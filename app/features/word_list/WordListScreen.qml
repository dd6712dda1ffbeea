import QtQuick
import Tavirol

// The route "wordList": the app bar with the list selector and the create-term button over
// the word-list view of the application-wide context.
Rectangle {
    id: screen
    objectName: "wordListScreen"
    color: Theme.pageBackground
    // The route's list id; negative for none.
    property real wordListId: -1

    WordListViewModel {
        id: viewModel
        wordListId: screen.wordListId
    }

    CustomAppBar {
        id: appBar
        width: parent.width
        bottomBorder: true
        Item {
            width: 56
            height: 56
            Rectangle {
                objectName: "wordListCreateTerm"
                anchors.centerIn: parent
                width: 36
                height: 36
                radius: 18
                color: Theme.colors.surfaceContainerHighest
                ImageAsset {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    source: Assets.icon("plus16")
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: viewModel.openCreateTerm()
                }
            }
        }
    }

    WordListSelector {
        anchors.horizontalCenter: appBar.horizontalCenter
        y: 0
        width: screen.width - 2 * 64
        height: appBar.height
        view: viewModel
    }

    WordListView {
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        view: viewModel
    }

    // The list selector's tip, just under the app bar and pointing up at the selector,
    // while no term's action sheet is open.
    TooltipWidget {
        objectName: "wordListGroupsSelectionTip"
        z: 3
        code: "groupsSelection"
        shown: appBar.height > 0 && !viewModel.termActionsOpen
        anchorItem: appBar
        offset: Qt.point(0, 0)
        text: I18n.t("feature_reveal.tooltip.groupsSelection")
        direction: "below"
    }
}
