pragma ComponentBehavior: Bound

import QtQuick
import Qt.labs.lottieqt
import Tavirol

// The term picker of a new story or audio list: a header that scrolls away (picture, how
// many terms, the random pick), a pinned header with the list selector, the order and the
// search, the terms, and the footer button while terms are picked and no keyboard shows.
Rectangle {
    id: screen
    objectName: "createRecordingScreen"
    color: Theme.colors.surface
    // "story" or "list", the route's extra value.
    property var routeExtra
    // Back goes through the app bar's action (it empties the picks), never by a swipe.
    readonly property bool refusesBackSwipe: true
    scale: 0.95
    Component.onCompleted: screen.scale = 1
    Behavior on scale {
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }

    CreateRecordingViewModel {
        id: picker
        recordingType: String(screen.routeExtra ?? "list")
    }

    CustomAppBar {
        id: appBar
        z: 2
        width: parent.width
        color: Theme.colors.surface
        title: picker.title
        backAction: () => picker.back()
    }

    ListView {
        id: terms
        objectName: "createRecordingTerms"
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        spacing: 16
        boundsBehavior: Flickable.StopAtBounds
        model: picker.termsModel
        // The scrolling header and the pinned header lie over the list's top margin.
        topMargin: headerColumn.height + pinned.height
        // Keeps the headers in sight when they grow or shrink while the list is at its top.
        property real lastTopMargin: 0
        onTopMarginChanged: {
            if (terms.contentY <= -terms.lastTopMargin + 1)
                terms.contentY = -terms.topMargin;
            terms.lastTopMargin = terms.topMargin;
        }
        // Room below the last term, so that it scrolls clear of the footer button. A margin,
        // not a footer component: Qt 6.4's list views create their header and footer in a
        // context of their own, which the bound components of this file refuse ("Component is
        // not ready"), which left the last term under the button.
        bottomMargin: 69 + 80
        delegate: WordListItemWidget {
            id: termRow
            required property string termText
            required translation
            required example
            required picture
            required picked
            required property int index
            objectName: "recordingTerm_" + termRow.index
            x: 16
            width: (termRow.parent?.width ?? 390) - 32
            text: termRow.termText
            onTapped: {
                if (picker.toggleTerm(termRow.index))
                    AppHaptics.selectionClick();
            }
        }
    }

    // How far the list has scrolled from its top.
    readonly property real scrolled: terms.contentY + terms.topMargin

    // The header that scrolls away with the list.
    Column {
        id: headerColumn
        objectName: "createRecordingHeader"
        width: parent.width
        y: appBar.height - screen.scrolled
        spacing: 12
        ImageAsset {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 80
            width: 120
            source: Assets.image(picker.isStory ? "audioCreateStory" : "audioCreateList")
        }
        Text {
            objectName: "createRecordingHeaderText"
            x: 24
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            text: picker.headerText
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
        }
        AppButton {
            objectName: "pickRandomButton"
            anchors.horizontalCenter: parent.horizontalCenter
            presets: ["small", "filledTertiary"]
            text: picker.randomLabel
            onClicked: {
                picker.pickRandom();
                AppHaptics.selectionClick();
            }
        }
        Item { width: 1; height: 4 }
    }

    // The pinned header: at the top of the list once the scrolling header has gone.
    Item {
        id: pinned
        objectName: "createRecordingPinnedHeader"
        z: 1
        x: 0
        width: parent.width
        height: 160
        y: appBar.height + Math.max(0, headerColumn.height - screen.scrolled)
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.colors.surface }
                GradientStop { position: 0.85; color: Theme.colors.surface }
                GradientStop { position: 0.9; color: Theme.withOpacity(Theme.colors.surface, 0.7) }
                GradientStop { position: 0.95; color: Theme.withOpacity(Theme.colors.surface, 0.5) }
                GradientStop { position: 1.0; color: Theme.withOpacity(Theme.colors.surface, 0) }
            }
        }
        Column {
            x: 16
            width: parent.width - 32
            y: 8
            spacing: 24
            AudioWordsSortPanel {
                width: parent.width
                picker: picker
            }
            WordListScreenSearchField {
                objectName: "createRecordingSearch"
                width: parent.width
                onEdited: text => picker.setSearch(text)
            }
        }
    }

    Item {
        objectName: "createRecordingEmpty"
        visible: picker.termsLoaded && terms.count === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: pinned.y + pinned.height + 24
        width: 200
        height: 200
        LottieAnimation {
            anchors.centerIn: parent
            // drawn on a 100 x 100 canvas, scaled to 200
            width: 100
            height: 100
            scale: 2
            source: Assets.lottie("emptyContent")
            loops: LottieAnimation.Infinite
            autoPlay: true
        }
    }

    // The view's bottom inset: the on-screen keyboard's height, 0 while none shows.
    DodgeKeyboard {
        id: keyboard
        width: 0
        height: 0
    }

    AppButton {
        id: footer
        objectName: "createRecordingFooter"
        visible: picker.pickedCount > 0 && keyboard.keyboardHeight === 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        presets: [picker.footerEnabled ? "filledPrimary" : "filledTertiary", "minimumSize:64"]
        text: picker.footerLabel
        onClicked: {
            AppHaptics.selectionClick();
            const next = picker.continueTapped();
            if (next === "name")
                AppNavigation.openSheet(Qt.resolvedUrl("AddListNameModal.qml"), {}, "wordListCreateForm", "dynamic",
                                        {padding: 32, bottomPadding: 40});
        }
    }
}
