import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// A button drawn from the theme's button presets. The presets are merged in C++ (the first
// that sets a property wins) over the theme's defaults for the kind.
Button {
    id: control
    property var presets: []
    property string kind: "filled"        // "filled", "outlined" or "text"
    property Component labelView: null     // replaces the text label when set
    readonly property var style: Theme.buttonStyle(presets, kind, Theme.fontLocale)

    implicitHeight: Math.max(style.minimumHeight, Math.min(style.maximumHeight, implicitContentHeight + 2 * style.paddingVertical))
    implicitWidth: style.fullWidth ? (parent ? parent.width : 320) : implicitContentWidth + 2 * style.paddingHorizontal
    leftPadding: style.paddingHorizontal
    rightPadding: style.paddingHorizontal
    topPadding: style.paddingVertical
    bottomPadding: style.paddingVertical
    font: style.font

    contentItem: ButtonContent {
        text: control.text
        style: control.style
        labelView: control.labelView
        drawnEnabled: control.enabled
    }

    background: Rectangle {
        radius: control.style.radius
        color: control.enabled ? control.style.background : control.style.disabledBackground
        border.color: control.style.borderColor
        border.width: control.style.borderWidth
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: control.style.splash && (control.down || control.hovered)
            color: control.style.overlay
        }
    }

    // The text label, or the custom label view centred in its place. A component of its
    // own, so that the ids inside it do not make the deferred contentItem immediate.
    component ButtonContent: Item {
        id: content
        property string text
        property buttonStyleValue style
        property Component labelView: null
        property bool drawnEnabled: true
        implicitWidth: labelView ? custom.implicitWidth : label.implicitWidth
        implicitHeight: labelView ? custom.implicitHeight : label.implicitHeight
        Text {
            id: label
            objectName: "buttonLabel"
            anchors.fill: parent
            visible: !content.labelView
            text: content.text
            font: content.style.font
            lineHeight: content.style.lineHeight
            color: content.drawnEnabled ? content.style.foreground : content.style.disabledForeground
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        Loader {
            id: custom
            anchors.centerIn: parent
            sourceComponent: content.labelView
        }
    }
}
