pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The middle of the add-widget guide: the step's drawing, the three step marks and, while
// the steps video plays, the hint to go to the home screen.
Item {
    id: body
    required property HomeWidgetGuideController controller
    property color ink: Theme.colors.onPrimary

    Column {
        anchors.fill: parent
        spacing: 0
        Item {
            id: stage
            width: parent.width
            height: Math.max(0, body.height - marks.height - hint.height - 16 - 28)
            HomeWidgetGuideAnimation {
                objectName: "homeWidgetGuideAnimation"
                anchors.centerIn: parent
                step: body.controller.step
                phone: body.controller.phone
                // At most 280 wide, kept at 2 : 3 inside the free space.
                height: Math.min(parent.height, Math.min(280, parent.width) * 1.5)
                width: height / 1.5
            }
        }
        Item { width: 1; height: 16 }
        Row {
            id: marks
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            height: 8
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    objectName: "homeWidgetGuideMark" + index
                    readonly property bool current: index === body.controller.step
                    width: current ? 22 : 8
                    height: 8
                    radius: 4
                    color: body.ink
                    opacity: current ? 1 : 0.4
                    Behavior on width { NumberAnimation { duration: 250 } }
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                }
            }
        }
        Item {
            id: hint
            width: parent.width
            clip: true
            height: body.controller.isVideoPlaying ? hintText.implicitHeight + 16 : 0
            Behavior on height { NumberAnimation { duration: 250 } }
            Text {
                id: hintText
                objectName: "homeWidgetGuideHint"
                visible: body.controller.isVideoPlaying
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32; rightMargin: 32 }
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("home_widget.guide.go_home_hint")
                color: body.ink
                font.family: Theme.texts.bodyMedium.font.family
                font.pixelSize: 14
            }
        }
        Item { width: 1; height: 28 }
    }
}
