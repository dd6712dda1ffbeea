import QtQuick
import Tavirol

// The word picker of a deck: the list selector as title, a close button, the user's words
// with the deck's words ticked, and the button that hands the picked words back.
Rectangle {
    id: screen
    objectName: "pickDeckWordsScreen"
    color: Theme.pageBackground
    // The route's extra value: the deck's name, its words and the done action.
    property var routeExtra: null

    PickDeckWordsModel {
        id: picker
        routeExtra: screen.routeExtra
    }

    Item {
        id: appBar
        width: parent.width
        height: 56
        WordListSelector {
            anchors.centerIn: parent
            width: screen.width - 2 * 64
            height: 56
            view: picker.view
        }
        Item {
            objectName: "pickDeckWordsClose"
            anchors.right: parent.right
            width: 56
            height: 56
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t("common.actions.close")
            ImageAsset {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: Assets.icon("cross24")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: picker.close()
            }
        }
    }

    WordListView {
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: bottomBar.top }
        view: picker.view
        headerSections: [
            Text {
                objectName: "pickDeckWordsAddingTo"
                width: parent ? parent.width : 358
                wrapMode: Text.WordWrap
                text: picker.addingTo
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
            }
        ]
    }

    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 96
        color: Theme.pageBackground
        AppButton {
            objectName: "pickDeckWordsDone"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            presets: ["filledPrimary", "minimumSize:64"]
            text: picker.buttonLabel
            onClicked: picker.done()
        }
    }
}
