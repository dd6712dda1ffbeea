import QtQuick
import Tavirol

// The next streak milestone: a badge with its number, the title, a bar that fills to the
// progress over 700 ms (at once with reduced motion) and the later milestones.
Rectangle {
    id: card
    required property StreakCalendarViewModel model
    radius: 20
    color: "#F4F0DE"
    implicitHeight: Math.max(48, column.implicitHeight) + 32

    Rectangle {
        id: badge
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 48; height: 48; radius: 24
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop { position: 0; color: "#FFD36B" }
            GradientStop { position: 1; color: "#F5A623" }
        }
        Text {
            anchors.centerIn: parent
            width: parent.width - 8
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            text: card.model.nextMilestone
            font.family: Theme.texts.displaySmall.font.family
            font.pixelSize: 20
            font.weight: Font.Bold
            color: "white"
        }
    }
    Column {
        id: column
        anchors { left: badge.right; leftMargin: 14; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        Text {
            objectName: "milestoneTitle"
            width: parent.width
            wrapMode: Text.Wrap
            text: I18n.plural("streak_calendar.next_milestone", card.model.nextMilestone, [String(card.model.nextMilestone)])
            font.family: Theme.texts.titleSmall.font.family
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "#161613"
        }
        Item { width: 1; height: 8 }
        Rectangle {
            width: parent.width
            height: 10
            radius: 5
            color: "#E6E0C6"
            Rectangle {
                id: fill
                objectName: "milestoneBar"
                property real fraction: Motion.reduced ? card.model.milestoneProgress : 0
                height: parent.height
                radius: 5
                width: parent.width * fraction
                color: "#FF8A2A"
                Component.onCompleted: if (!Motion.reduced) grow.start()
                NumberAnimation {
                    id: grow; target: fill; property: "fraction"; to: card.model.milestoneProgress
                    duration: 700; easing.type: Easing.OutCubic
                }
            }
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "milestoneCaption"
            width: parent.width
            wrapMode: Text.Wrap
            text: I18n.plural("streak_calendar.milestone_progress", card.model.nextMilestone,
                              [String(card.model.current), String(card.model.nextMilestone)])
                  + " · " + I18n.tArgs("streak_calendar.milestone_then", [card.model.laterMilestones])
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: 13
            color: "#6E6A58"
        }
    }
}
