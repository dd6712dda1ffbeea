import QtQuick
import Tavirol

// The short swipe test: the words of the pair one card at a time, swiped right (known) or
// left (unknown); five answers end it. Close and the back gesture ask before leaving.
Rectangle {
    id: page
    objectName: "onboardingPlacementTestScreen"
    readonly property OnboardingPlacementTestModel pageModel: OnboardingPlacementTestModel {}
    readonly property PlacementTestNotifier test: page.pageModel.test as PlacementTestNotifier
    // PageStack asks these of a page's root: the page cannot be popped, the back action asks.
    readonly property bool refusesBackSwipe: true
    color: Theme.colors.surface

    Component.onCompleted: page.pageModel.start()

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        Item {
            objectName: "placementCloseButton"
            x: 12
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            TintedIcon {
                anchors.fill: parent
                source: Assets.icon("cross32")
                color: Theme.withOpacity(Theme.colors.onSurface, 0.25)
            }
            MouseArea { anchors.fill: parent; onClicked: page.pageModel.closeRequested() }
        }
        ProgressBar {
            objectName: "placementProgressBar"
            visible: page.pageModel.showProgress
            anchors.centerIn: parent
            width: parent.width - 2 * 56
            barHeight: 2
            value: page.pageModel.progress
            max: 5
            label: page.pageModel.progressLabel
        }
    }

    // the drag-tinted background: green to the right, red to the left
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: bar.height
        color: card.x > 32 ? "#66DE5D" : "#FE7254"
        opacity: Math.min(0.6, Math.abs(card.x) / 300)
    }

    Rectangle {
        id: card
        objectName: "placementCard"
        readonly property real restX: 0
        visible: page.test && page.test.cardCount > 0 && !page.pageModel.nextStepAsked
        width: page.width - 64
        height: Math.min(page.height * 0.55, 460)
        anchors.verticalCenter: parent.verticalCenter
        x: 32
        rotation: (card.x - 32) / 30
        radius: 24
        color: Theme.colors.surfaceContainerHighest
        property bool flipped: false
        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12
            Text {
                objectName: "placementWord"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: page.test ? page.test.topText : ""
                font: Theme.texts.displayMedium.font
                renderType: Theme.texts.displayMedium.renderType
                color: Theme.colors.onSurface
            }
            Text {
                visible: card.flipped
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: page.test ? page.test.topTranslation : ""
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurfaceVariant
            }
        }
        MouseArea {
            anchors.fill: parent
            drag.target: card
            drag.axis: Drag.XAxis
            onClicked: {
                card.flipped = !card.flipped
                page.pageModel.flipped()
            }
            onReleased: {
                const dx = card.x - 32
                card.x = 32
                if (dx > 100) { card.flipped = false; page.pageModel.swipeKnown() }
                else if (dx < -100) { card.flipped = false; page.pageModel.swipeUnknown() }
            }
        }
    }

    Row {
        anchors { bottom: parent.bottom; bottomMargin: 40; horizontalCenter: parent.horizontalCenter }
        spacing: 48
        Text { text: I18n.t("learning_pages.placementTest.forgotSwipeTip"); font: Theme.texts.labelLarge.font; color: Theme.colors.onSurfaceVariant }
        Text { text: I18n.t("learning_pages.placementTest.rememberSwipeTip"); font: Theme.texts.labelLarge.font; color: Theme.colors.onSurfaceVariant }
    }

    OnboardingGuide {
        anchors.fill: parent
    }

    // The system back action: the leave sheet.
    Item {
        objectName: "placementBackAction"
        readonly property bool isBackAction: true
        function trigger() { page.pageModel.closeRequested() }
    }
}
