pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The recordings tab: the app bar with the pair chip, then the start view while there are
// no recordings, else the create button, the order and the rows; the player bar lies over
// the bottom while a recording plays.
Rectangle {
    id: screen
    objectName: "recordingsScreen"
    color: Theme.pageBackground

    RecordingsViewModel { id: recordings }

    Flickable {
        id: scroll
        objectName: "recordingsScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: scroll.width

            TabScreenAppBar {
                width: parent.width
                title: I18n.t("recordings_page.title")
                CurrentPairChip {
                    id: pairChip
                    onTapped: pairChip.openPicker(I18n.t("recordings_page.title"), scroll.contentY)
                }
            }
            StartAudioCollection {
                width: parent.width
                visible: recordings.showStart
                view: recordings
            }
            ShowUserCollection {
                width: parent.width
                visible: recordings.showList
                view: recordings
            }
        }
    }

    RecordingsPlayerBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        view: recordings
    }
}
