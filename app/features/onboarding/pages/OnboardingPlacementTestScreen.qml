import QtQuick
import Tavirol

// The short swipe test: the lesson's card stack over its drag-tinted background, the words of
// the pair as origin-first cards swiped right (known) or left (unknown), the guide over them;
// five answers end it. Close and the back gesture ask before leaving.
Item {
    id: page
    objectName: "onboardingPlacementTestScreen"
    readonly property OnboardingPlacementTestModel pageModel: OnboardingPlacementTestModel {}
    readonly property PlacementTestNotifier test: page.pageModel.test as PlacementTestNotifier
    readonly property FlashcardsStackState dragState: page.pageModel.stackState as FlashcardsStackState
    // PageStack asks these of a page's root: the page cannot be popped, the back action asks.
    readonly property bool refusesBackSwipe: true

    Component.onCompleted: page.pageModel.start()

    FlashcardsStackBackground {
        anchors.fill: parent
        dragState: page.dragState
    }

    // The top bar: the close cross at the leading side, the progress in the middle, a blank
    // 32 × 32 at the trailing side.
    CustomAppBar {
        id: bar
        objectName: "placementAppBar"
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: Theme.sizes.screenPaddingTop }
        showBackButton: false
        actionsEdgePadding: 12
        Item { width: 32; height: 32; anchors.verticalCenter: parent.verticalCenter }
    }
    Item {
        objectName: "placementCloseButton"
        anchors { left: bar.left; leftMargin: 12; verticalCenter: bar.verticalCenter; verticalCenterOffset: 4 }
        width: 32
        height: 32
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
        anchors { horizontalCenter: bar.horizontalCenter; verticalCenter: bar.verticalCenter; verticalCenterOffset: 4 }
        width: bar.width - 2 * (12 + 32 + 16)
        barHeight: 2
        value: page.pageModel.progress
        max: 5
        label: page.pageModel.progressLabel
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; bottomMargin: Theme.sizes.screenPaddingBottom }

        TermFlashcardsStack {
            id: stack
            anchors.fill: parent
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            anchors.topMargin: 40
            anchors.bottomMargin: 40 + 110
            visible: !page.pageModel.nextStepAsked
            viewModel: page.pageModel
            leftSwipeTipKey: "learning_pages.placementTest.forgotSwipeTip"
            rightSwipeTipKey: "learning_pages.placementTest.rememberSwipeTip"
            Component.onCompleted: page.dragState.screenWidth = page.width
        }

        OnboardingGuide {
            anchors.fill: parent
            stackState: page.dragState
        }
    }

    // The system back action: the leave sheet.
    Item {
        objectName: "placementBackAction"
        readonly property bool isBackAction: true
        function trigger() { page.pageModel.closeRequested() }
    }
}
