import QtQuick
import Tavirol

// The words tile of home: how many terms the current course holds; a tap opens the words.
Rectangle {
    id: tile
    objectName: "homeMenuTileWords"
    implicitHeight: 64
    radius: 16
    color: Theme.colors.surfaceContainerHighest

    HomeWordsTileModel { id: words }

    Text {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        text: I18n.t("home_page.words_tile.title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }
    Text {
        objectName: "homeWordsCount"
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        text: String(words.count)
        font: Theme.texts.titleMedium.font
        color: Theme.colors.primary
    }
    MouseArea {
        anchors.fill: parent
        onClicked: AppNavigation.goNamed("wordList")
    }
}
