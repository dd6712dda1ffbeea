import QtQuick
import Tavirol

// The words tile of home: the book icon, the title and how many terms the current course
// holds (nothing while the course's deck loads); a tap opens the word list over home.
Rectangle {
    id: tile
    objectName: "homeMenuTileWords"
    implicitHeight: 80
    radius: 32
    color: Theme.colors.primaryContainer
    border.width: 1.5
    border.color: Theme.withOpacity(Theme.colors.primary, 0.25)

    HomeWordsTileModel { id: words }

    Rectangle {
        id: iconCircle
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        width: 48
        height: 48
        radius: 24
        color: Theme.colors.surfaceContainerHighest
        Image {
            anchors.centerIn: parent
            width: 32
            height: 32
            source: Assets.icon("openedBookBlue32")
        }
    }
    Column {
        anchors { left: iconCircle.right; leftMargin: 14; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            objectName: "homeWordsTitle"
            width: parent.width
            text: I18n.t("home_page.sections.wordListTitle")
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
            elide: Text.ElideRight
        }
        Text {
            objectName: "homeWordsCount"
            width: parent.width
            text: words.counted ? I18n.plural("home_page.sections.wordListDescription", words.count, [String(words.count)]) : ""
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            elide: Text.ElideRight
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: AppNavigation.pushNamed("wordList")
    }
}
