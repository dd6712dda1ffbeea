pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Tavirol

// The three visibilities of a deck as option tiles (private, link, public), 10 points apart.
// A tap asks for that value whatever the current and pending ones are: the owner decides.
// The pending value's tile shows a small spinner in place of its radio mark.
Column {
    id: options
    property string current: "link"
    property string pending: ""
    signal chosen(string value)
    spacing: 10

    Repeater {
        model: [
            {value: "private", icon: "lock", title: "shared_list.deck.vis_private", text: "shared_list.who.private_text"},
            {value: "link", icon: "link", title: "shared_list.who.link_title", text: "shared_list.who.link_text"},
            {value: "public", icon: "globe", title: "shared_list.deck.vis_public", text: "shared_list.who.public_text"}
        ]
        delegate: Option {
            required property var modelData
            width: options.width
            value: String(modelData.value)
            icon: String(modelData.icon)
            title: I18n.t(String(modelData.title))
            text: I18n.t(String(modelData.text))
            selected: options.current === value
            busy: options.pending === value
            onTapped: options.chosen(value)
        }
    }

    component Option: Rectangle {
        id: option
        property string value
        property string icon
        property string title
        property string text
        property bool selected: false
        property bool busy: false
        signal tapped()
        objectName: "deckVisibility_" + option.value
        height: optionText.implicitHeight + 28
        radius: 18
        color: option.selected ? Theme.withOpacity(Theme.colors.primaryContainer, 0.45) : Theme.colors.surfaceContainerHighest
        border.width: option.selected ? 2 : 1
        border.color: option.selected ? Theme.colors.primary : Theme.colors.outlineVariant
        Accessible.role: Accessible.RadioButton
        Accessible.name: option.title
        Accessible.checked: option.selected
        Item {
            x: 14
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                objectName: "deckVisibilityMark_" + option.value
                anchors.fill: parent
                visible: !option.busy
                radius: 11
                color: "transparent"
                border.width: 2
                border.color: option.selected ? Theme.colors.primary : Theme.colors.outline
                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    visible: option.selected
                    color: Theme.colors.primary
                }
            }
            // A circular progress mark, 22 by 22 with a 2-point stroke.
            Shape {
                objectName: "deckVisibilitySpinner_" + option.value
                anchors.fill: parent
                visible: option.busy
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: option.busy
                }
                ShapePath {
                    strokeColor: Theme.colors.primary
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc { centerX: 11; centerY: 11; radiusX: 10; radiusY: 10; startAngle: -90; sweepAngle: 270 }
                }
            }
        }
        Column {
            id: optionText
            x: 50
            width: option.width - 64
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Row {
                spacing: 8
                LineIcon {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    name: option.icon
                    color: option.selected ? Theme.colors.primary : Theme.colors.onSurface
                }
                Text {
                    width: optionText.width - 26
                    elide: Text.ElideRight
                    text: option.title
                    font: Theme.texts.titleMedium.font
                    color: option.selected ? Theme.colors.primary : Theme.colors.onSurface
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: option.text
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: option.tapped()
        }
    }
}
