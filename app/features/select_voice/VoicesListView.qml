pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The voices of one role grouped by accent, each group under a heading that stays at the top
// while the group scrolls; 80 points of space at the end keep the last tile clear of the button.
ListView {
    id: list
    objectName: "voicesListView"
    property SelectVoiceTabModel tab
    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds
    leftMargin: 32
    rightMargin: 32
    model: tab ? tab.groups : []
    // A margin, not a footer component: Qt 6.4's list views create their header and footer in
    // a context of their own, which the bound components of this file refuse.
    bottomMargin: 80
    // A group is its tiles under room for its heading; the heading itself moves down inside
    // the group while the group's top is above the view's, so it stays at the top of the view
    // until the end of its group pushes it out and the next group's heading takes its place.
    delegate: Item {
        id: group
        required property var modelData
        width: list.width - 64
        height: body.height
        Column {
            id: body
            width: group.width
            Item { width: group.width; height: headingBox.height }
            Repeater {
                model: group.modelData.voices
                VoiceTile {
                    id: voiceTile
                    required property var modelData
                    width: group.width
                    voiceId: voiceTile.modelData.id
                    name: voiceTile.modelData.name
                    selected: list.tab.selectedId === voiceTile.modelData.id
                    onTapped: list.tab.tapVoice(voiceTile.modelData.id)
                }
            }
        }
        Rectangle {
            id: headingBox
            objectName: "accentHeadingBox"
            z: 1
            y: Math.max(0, Math.min(list.contentY - group.y, group.height - headingBox.height))
            width: group.width
            height: heading.implicitHeight + 32.5
            color: Theme.colors.surface
            Text {
                id: heading
                objectName: "accentHeading"
                anchors { verticalCenter: parent.verticalCenter; verticalCenterOffset: -0.25 }
                text: group.modelData.label
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onSurface
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 0.5
                color: Theme.colors.outlineVariant
            }
        }
    }
}
