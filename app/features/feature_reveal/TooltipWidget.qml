pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The tooltip of one feature of the feature reveal: shown only while its feature is the
// current one and `shown` is set (otherwise an empty box of size zero). It follows its
// anchor item at `offset`, above or below it, inside `outerInset` of its parent, and enters
// with a fade and a short vertical slide. A tap anywhere on it reveals the feature; the
// next feature's pulses and tooltip then take over.
Item {
    id: tooltip
    objectName: "featureTooltip_" + tooltip.code
    property string code
    property bool shown: true
    property Item anchorItem: null
    // Whether it shows while there is no anchor item (then placed by its own x and y).
    property bool showWhenUnlinked: false
    property point offset: Qt.point(0, 8)
    property real outerInset: 16
    property string text
    // "above" or "below" the anchor.
    property string direction: "below"
    // Where the pointer sits along the bubble: 0 left, 0.5 centre, 1 right.
    property real pointerAlignment: 0.5
    readonly property bool below: tooltip.direction !== "above"
    readonly property bool active: watch.current && tooltip.shown && (tooltip.anchorItem !== null || tooltip.showWhenUnlinked)
    readonly property color bubbleColor: Theme.colors.onSecondaryContainer
    readonly property point anchorPoint: tooltip.anchorItem && tooltip.parent
        ? tooltip.anchorItem.mapToItem(tooltip.parent, 0, tooltip.below ? tooltip.anchorItem.height : 0)
        : Qt.point(0, 0)

    visible: tooltip.active
    width: tooltip.active ? (tooltip.parent ? tooltip.parent.width - 2 * tooltip.outerInset : 300) : 0
    height: tooltip.active ? column.implicitHeight : 0

    // Following the anchor; unlinked, the tooltip keeps its own x and y.
    Binding {
        target: tooltip
        property: "x"
        when: tooltip.anchorItem !== null
        value: tooltip.outerInset + tooltip.offset.x
        restoreMode: Binding.RestoreBindingOrValue
    }
    Binding {
        target: tooltip
        property: "y"
        when: tooltip.anchorItem !== null
        value: tooltip.below ? tooltip.anchorPoint.y + tooltip.offset.y
                             : tooltip.anchorPoint.y - tooltip.height - tooltip.offset.y
        restoreMode: Binding.RestoreBindingOrValue
    }

    FeatureTooltipWatch {
        id: watch
        code: tooltip.code
    }

    Column {
        id: column
        objectName: "tooltipContent"
        width: tooltip.width
        opacity: 0
        transform: Translate {
            id: slide
            y: 8
        }

        Item {
            visible: tooltip.below
            width: column.width
            height: 10
            Triangle {
                objectName: "tooltipPointer"
                width: 10
                height: 10
                color: tooltip.bubbleColor
                pointsUp: true
                x: 16 + (parent.width - 32 - 10) * tooltip.pointerAlignment
            }
        }

        Item {
            width: column.width
            height: bubble.height

            Rectangle {
                // The shadow: on-surface, 2 lower, softened.
                x: 0
                y: 2
                width: bubble.width
                height: bubble.height
                radius: 16
                color: Theme.withOpacity(Theme.colors.onSurface, 0.18)
            }
            Rectangle {
                id: bubble
                objectName: "tooltipBubble"
                width: column.width
                height: row.implicitHeight + 32
                radius: 16
                color: tooltip.bubbleColor

                Row {
                    id: row
                    x: 16
                    y: 16
                    width: bubble.width - 32
                    spacing: 8
                    TintedIcon {
                        objectName: "tooltipInfoIcon"
                        width: 24
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                        source: Assets.icon("info24")
                        color: Theme.colors.onPrimary
                    }
                    Text {
                        objectName: "tooltipText"
                        width: row.width - 24 - 16 - 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: tooltip.text
                        wrapMode: Text.Wrap
                        font: Theme.texts.bodySmall.font
                        lineHeight: Theme.texts.bodySmall.lineHeight
                        color: Theme.colors.onPrimary
                    }
                    TintedIcon {
                        objectName: "tooltipCrossIcon"
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        source: Assets.icon("cross24")
                        color: Theme.colors.onPrimary
                    }
                }
            }
        }

        Item {
            visible: !tooltip.below
            width: column.width
            height: 10
            Triangle {
                objectName: "tooltipPointer"
                width: 10
                height: 10
                color: tooltip.bubbleColor
                pointsUp: false
                x: 16 + (parent.width - 32 - 10) * tooltip.pointerAlignment
            }
        }
    }

    ParallelAnimation {
        id: enter
        NumberAnimation {
            target: column
            property: "opacity"
            from: 0
            to: 1
            duration: 250
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: slide
            property: "y"
            from: 8
            to: 0
            duration: 250
            easing.type: Easing.OutCubic
        }
    }

    onActiveChanged: {
        if (tooltip.active) {
            enter.restart();
        } else {
            enter.stop();
            column.opacity = 0;
            slide.y = 8;
        }
    }
    Component.onCompleted: {
        if (tooltip.active)
            enter.restart();
    }

    MouseArea {
        objectName: "tooltipTapArea"
        anchors.fill: parent
        enabled: tooltip.active
        onClicked: watch.reveal()
    }
}
