import QtQuick
import Tavirol

// The pick-terms screen: the grid of suggested words over the whole page under the app bar,
// the submit bar floating over its bottom edge. Without a collection it searches the whole
// dictionary; a successful submit closes it.
Rectangle {
    id: screen
    objectName: "dictionaryPickTermsScreen"
    property string collectionId
    // What the route read from the location (shown by the navigation's checks).
    property string routeName
    property string location
    property var parameters: []
    color: Theme.pageBackground

    DictionaryPickTermsController {
        id: controller
        collectionId: screen.collectionId
        targetCount: 15
        onDone: AppNavigation.pop()
    }

    CustomAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("terms_picker.title")
        centerTitle: true
        showBackButton: true
    }

    DictionaryPickTermsGrid {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        controller: controller
    }

    DictionaryPickTermsSubmit {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        controller: controller
    }
}
