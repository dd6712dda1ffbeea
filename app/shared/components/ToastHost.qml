pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes
import Tavirol

// The toasts over every page: the card of the toast on screen at the top, sliding down
// from one card height above its place while it fades in (300 ms, ease-out quad).
Item {
    id: host
    objectName: "toastHost"
    // The pages below.
    default property alias content: pages.data

    Item {
        id: pages
        anchors.fill: parent
    }

    Item {
        id: card
        objectName: "toastCard"
        readonly property bool shown: Toasts.showing
        x: 16
        width: host.width - 32
        height: row.implicitHeight + 8
        y: shown ? 4 : 4 - height
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }

        // the soft shadow: on-surface at 8 %, 4 lower
        Rectangle {
            x: 0
            y: 4
            width: card.width
            height: card.height
            radius: 28
            color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.08)
        }
        Rectangle {
            anchors.fill: parent
            radius: 28
            color: Theme.colors.surfaceContainerHighest
        }
        Row {
            id: row
            x: 4
            y: 4
            width: card.width - 8
            Item { width: 16; height: 1 }
            Text {
                objectName: "toastText"
                width: row.width - 16 - 12 - 40
                anchors.verticalCenter: parent.verticalCenter
                topPadding: 10
                bottomPadding: 10
                text: Toasts.text
                wrapMode: Text.Wrap
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
            Item { width: 12; height: 1 }
            Item {
                objectName: "toastIcon"
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    visible: Toasts.kind !== "reward"
                    color: Toasts.kind === "success" ? "#D6FCD7"
                         : Toasts.kind === "error" ? "#FE7254" : Theme.colors.primaryContainer
                }
                Image {
                    anchors.fill: parent
                    visible: Toasts.kind === "reward"
                    source: Toasts.kind === "reward" ? Toasts.picture : ""
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 80
                    sourceSize.height: 80
                }
                // the 24 x 24 mark in the circle
                Shape {
                    x: 8
                    y: 8
                    width: 24
                    height: 24
                    visible: Toasts.kind !== "reward"
                    ShapePath {
                        strokeWidth: 2.5
                        strokeColor: Toasts.kind === "success" ? "#4DA746"
                                   : Toasts.kind === "error" ? "white" : Theme.colors.primary
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        joinStyle: ShapePath.RoundJoin
                        PathSvg {
                            path: Toasts.kind === "success" ? "M 5 12.5 L 10 17 L 19 7"
                                : Toasts.kind === "error" ? "M 6 6 L 18 18 M 18 6 L 6 18"
                                : "M 12 3 A 9 9 0 1 1 11.99 3 M 12 11 L 12 17 M 12 7.5 L 12 7.6"
                        }
                    }
                }
            }
        }
    }
}
