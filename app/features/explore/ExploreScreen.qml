pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The explore tab: the app bar with the pair chip, two tabs (the catalogue and the decks)
// and their contents, which can be swiped between. The decks label pulses while the
// catalogue shows and the decks feature is being revealed.
Rectangle {
    id: screen
    objectName: "exploreScreen"
    property string routeName
    property string location
    property var parameters: []
    // "catalog" or "publicDecks"
    property string initialTab: "catalog"
    readonly property int currentTab: pages.currentIndex
    color: Theme.pageBackground

    TabScreenAppBar {
        id: bar
        width: parent.width
        padding: 16
        title: I18n.t("explore_pages.explore.pageTitle")
        CurrentPairChip {
            id: pairChip
            onTapped: pairChip.openPicker(I18n.t("explore_pages.explore.pageTitle"), 0)
        }
    }

    Item {
        id: tabBar
        objectName: "exploreTabBar"
        anchors.top: bar.bottom
        x: 32
        width: parent.width - 64
        height: 48

        Repeater {
            model: [I18n.t("explore.screen.catalogTab"), I18n.t("explore.screen.publicDecksTab")]
            delegate: Item {
                id: tab
                required property string modelData
                required property int index
                objectName: tab.index === 0 ? "exploreCatalogTab" : "explorePublicDecksTab"
                x: tab.index * tabBar.width / 2
                width: tabBar.width / 2
                height: tabBar.height
                readonly property bool selected: pages.currentIndex === tab.index

                HighlightWrapper {
                    objectName: tab.index === 1 ? "explorePublicDecksHighlight" : "exploreCatalogHighlight"
                    anchors.centerIn: parent
                    width: label.width
                    height: label.height
                    widgets: tab.index === 1 ? ["exploreScreenPublicDeckTab"] : []
                    pulseEnabled: tab.index === 1 && pages.currentIndex === 0
                    startScale: 0.95
                    endScale: 1.01
                    Text {
                        id: label
                        width: Math.min(implicitWidth, tab.width - 8)
                        text: tab.modelData
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        font: tab.selected ? Theme.texts.titleMedium.font : Theme.texts.bodyLarge.font
                        color: tab.selected ? Theme.colors.primary : Theme.colors.onSurface
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 3
                    radius: 1.5
                    visible: tab.selected
                    color: Theme.colors.primary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: pages.currentIndex = tab.index
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.withOpacity(Theme.colors.onSurface, 0.1)
        }
    }

    SwipeView {
        id: pages
        objectName: "explorePages"
        anchors { top: tabBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        currentIndex: screen.initialTab === "publicDecks" ? 1 : 0

        ExploreCollectionsScreen {}

        PublicDecksScreen {
            objectName: "explorePublicDecksPage"
        }
    }
}
