import QtQuick
import Tavirol

// The app bar's title: the current list's name and the expand icon, centred in the width
// the selector is given; a tap opens the list selector.
Item {
    id: selector
    objectName: "wordListSelector"
    required property WordListViewModel view
    implicitWidth: 300
    implicitHeight: 56

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            objectName: "wordListTitle"
            visible: selector.view.titleLoaded
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, selector.width - 28))
            height: Math.max(40, implicitHeight)
            verticalAlignment: Text.AlignVCenter
            text: selector.view.title
            font: Theme.withPixelSize(Theme.texts.displaySmall.font, 32, true)
            // Native glyphs: the face at its normal width shares no glyph cache with the
            // narrowed headings.
            renderType: Theme.texts.displaySmall.renderType
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            maximumLineCount: 1
            color: Theme.colors.onSurface
        }
        ImageAsset {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: Assets.icon("expand24")
        }
    }
    MouseArea {
        anchors.fill: row
        onClicked: {
            AppNavigation.openSheet(Qt.resolvedUrl("WordListSelectorModal.qml"), {view: selector.view}, "wordListsSelection",
                                    "dynamic", {padding: 32, bottomPadding: 40});
            selector.view.revealGroupsSelection();
        }
    }
}
