import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// One recording: its picture, name and "<count> words • m:ss", and the play button; a
// swipe reveals the delete action, which asks first.
Column {
    id: item
    property var row: ({})
    property RecordingsViewModel view: null
    spacing: 8

    Item { width: 1; height: 8 }
    Rectangle {
        width: parent.width
        height: 1
        color: Theme.colors.outlineVariant
    }
    SlidableWrapper {
        id: swipe
        width: parent.width
        height: 64
        deleteAction: () => {
            AppHaptics.lightImpact();
            item.view.askDelete(item.row.id);
        }
        Item {
            width: swipe.width
            height: 64
            Rectangle {
                anchors.fill: parent
                color: Theme.pageBackground
            }
            ImageAsset {
                id: art
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                source: Assets.image(item.row.isStory ? "audioStoryImage" : "audioListImage")
            }
            Column {
                anchors { left: art.right; leftMargin: 12; right: play.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    objectName: "recordingName"
                    width: parent.width
                    text: String(item.row.name ?? "")
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    wrapMode: Text.WordWrap
                    font: Theme.texts.titleSmall.font
                    color: Theme.colors.onSurface
                }
                Text {
                    objectName: "recordingSubtitle"
                    width: parent.width
                    text: String(item.row.subtitle ?? "")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    AppHaptics.lightImpact();
                    item.view.tapRow(item.row.id);
                }
            }
            Item {
                id: play
                objectName: "recordingPlayButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                readonly property string icon: item.row.playing ? "pauseRound40" : "playRound40"
                Image {
                    anchors.fill: parent
                    sourceSize.width: 40
                    sourceSize.height: 40
                    source: Assets.icon(play.icon)
                }
                BusyIndicator {
                    objectName: "recordingLoading"
                    anchors.fill: parent
                    visible: item.row.loading === true
                    running: visible
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        AppHaptics.lightImpact();
                        item.view.tapPlay(item.row.id);
                    }
                }
            }
        }
    }
}
