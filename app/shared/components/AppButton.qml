import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// A button drawn from the theme's button presets. The presets are merged in C++ (the first
// that sets a property wins) over the theme's defaults for the kind.
// While `busy`, a progress ring in the label's colour stands in for the label, the background
// keeps its enabled colour, and neither a press nor a key reaches the button. With
// `leadingRing` the ring stands before the label instead (a wait the button itself shows).
Button {
    id: control
    property var presets: []
    property string kind: "filled"        // "filled", "outlined" or "text"
    property Component labelView: null     // replaces the text label when set
    property bool busy: false
    property real busySize: 24
    property real busyStrokeWidth: 2
    property bool leadingRing: false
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
        busy: control.busy
        busySize: control.busySize
        busyStrokeWidth: control.busyStrokeWidth
        leadingRing: control.leadingRing
    }

    Keys.onPressed: event => { if (control.busy) event.accepted = true }
    Keys.onReleased: event => { if (control.busy) event.accepted = true }

    // Takes every press and hover while busy, so the button neither reacts nor clicks.
    MouseArea {
        objectName: "buttonBusyShield"
        anchors.fill: parent
        z: 1
        enabled: control.busy
        visible: control.busy
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
    }

    background: Rectangle {
        radius: control.style.radius
        color: control.enabled || control.busy ? control.style.background : control.style.disabledBackground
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
        property bool busy: false
        property real busySize: 24
        property real busyStrokeWidth: 2
        property bool leadingRing: false
        readonly property real leading: leadingRing && !busy ? busySize + 8 : 0
        implicitWidth: (labelView ? custom.implicitWidth : label.implicitWidth) + leading
        implicitHeight: Math.max(labelView ? custom.implicitHeight : label.implicitHeight, busy || leadingRing ? busySize : 0)
        Text {
            id: label
            objectName: "buttonLabel"
            anchors.fill: parent
            anchors.leftMargin: content.leading
            visible: !content.labelView && !content.busy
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
            visible: !content.busy
            sourceComponent: content.labelView
        }
        ProgressRing {
            objectName: "buttonBusyRing"
            anchors.centerIn: parent
            visible: content.busy
            size: content.busySize
            strokeWidth: content.busyStrokeWidth
            color: content.style.foreground
        }
        ProgressRing {
            objectName: "buttonLeadingRing"
            anchors.verticalCenter: parent.verticalCenter
            visible: content.leadingRing && !content.busy
            size: content.busySize
            strokeWidth: content.busyStrokeWidth
            color: content.drawnEnabled ? content.style.foreground : content.style.disabledForeground
        }
    }
}
