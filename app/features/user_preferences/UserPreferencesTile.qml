import QtQuick
import Tavirol

// A row of a settings section: the title (at most two lines) and an optional description
// (at most three) on the left, the action on the right: a switch, a forward arrow, or
// nothing. A destructive tile has its title in the error colour, semibold.
Rectangle {
    id: tile
    property string title
    property string description
    // "switch", "arrow" or "none"
    property string action: "switch"
    property bool value: false
    property bool disabled: false
    property bool destructive: false
    property bool divider: false
    // Shown above the switch while it is disabled, when not empty.
    property string tooltip
    // Shows the tooltip of a disabled switch without a pointer over it.
    property bool showTooltip: false
    signal tapped()
    width: parent ? parent.width : 0
    height: Math.max(56, texts.height + 24)
    color: "transparent"

    Column {
        id: texts
        anchors { left: parent.left; leftMargin: 16; right: trailing.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            objectName: "tileTitle"
            width: parent.width
            text: tile.title
            font.family: Theme.texts.bodyLarge.font.family
            font.pixelSize: Theme.texts.bodyLarge.font.pixelSize
            font.weight: tile.destructive ? Font.DemiBold : Font.Normal
            color: tile.destructive ? Theme.colors.error : Theme.colors.onSurface
            opacity: tile.disabled ? 0.5 : 1
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            visible: tile.description.length > 0
            width: parent.width
            text: tile.description
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }

    Item {
        id: trailing
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: tile.action === "switch" ? toggle.width : (tile.action === "arrow" ? 16 : 0)
        height: 31
        AppSwitch {
            id: toggle
            objectName: "tileSwitch"
            visible: tile.action === "switch"
            anchors.verticalCenter: parent.verticalCenter
            value: tile.value
            disabled: tile.disabled
            onToggled: tile.tapped()
        }
        Image {
            visible: tile.action === "arrow"
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: Assets.icon("arrowRight16")
        }
    }

    Rectangle {
        objectName: "tileTooltip"
        visible: tile.disabled && tile.tooltip.length > 0 && (tipArea.containsMouse || tipArea.pressed || tile.showTooltip)
        anchors { right: parent.right; rightMargin: 8; bottom: parent.top; bottomMargin: 4 }
        width: Math.min(tipText.implicitWidth + 24, tile.width - 16)
        height: tipText.implicitHeight + 16
        radius: 8
        color: Theme.colors.onSurface
        z: 10
        Text {
            id: tipText
            anchors.centerIn: parent
            width: parent.width - 24
            text: tile.tooltip
            font: Theme.texts.bodySmall.font
            color: Theme.colors.surface
            wrapMode: Text.Wrap
        }
    }
    MouseArea {
        id: tipArea
        anchors.fill: trailing
        visible: tile.disabled && tile.tooltip.length > 0
        hoverEnabled: true
    }

    MouseArea {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: trailing.left }
        enabled: tile.action !== "switch"
        onClicked: tile.tapped()
    }

    Rectangle {
        visible: tile.divider
        anchors { left: parent.left; leftMargin: 16; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.colors.outlineVariant
    }
}
