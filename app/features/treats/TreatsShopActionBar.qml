import QtQuick
import Tavirol

// The shop's one action for the selected item: take off, put on, get it (with the price),
// or a disabled hint; a spinner instead of the label while the shop is busy.
Rectangle {
    id: bar
    objectName: "treatsActionBar"
    required property TreatsScreenModel model
    height: 64 + 24
    color: Theme.colors.surface
    Rectangle {
        width: parent.width
        height: 1
        color: Theme.colors.outlineVariant
    }
    Rectangle {
        id: button
        objectName: "treatsActionButton"
        readonly property bool outlined: bar.model.actionCase === "takeOff"
        readonly property bool tappable: bar.model.actionEnabled && !bar.model.busy
        x: 16
        y: 12
        width: bar.width - 32
        height: 64
        radius: 32
        color: !bar.model.actionEnabled ? Theme.colors.surfaceContainerHighest
                                        : (outlined ? "transparent" : Theme.colors.primary)
        border.color: outlined ? Theme.colors.primary : "transparent"
        border.width: outlined ? 2 : 0
        Accessible.role: Accessible.Button
        Accessible.name: bar.model.actionLabel + (bar.model.actionPrice ? " " + bar.model.actionPrice : "")
        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: !(bar.model.busy && bar.model.actionEnabled)
            Text {
                objectName: "treatsActionLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.width - 48 - (price.visible ? price.width + 8 : 0))
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                text: bar.model.actionLabel
                font: Theme.texts.titleMedium.font
                color: !bar.model.actionEnabled ? Theme.colors.onSurfaceVariant
                                                : (button.outlined ? Theme.colors.primary : Theme.colors.onPrimary)
            }
            Row {
                id: price
                visible: bar.model.actionCase === "buy"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ImageAsset {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    source: Assets.icon("treatStarPlain")
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.model.actionPrice
                    font: Theme.texts.titleMedium.font
                    color: Theme.colors.onPrimary
                }
            }
        }
        Loading {
            visible: bar.model.busy && bar.model.actionEnabled
            anchors.centerIn: parent
            width: 40
            height: 40
            size: 36
            backgroundColor: "transparent"
        }
        MouseArea {
            anchors.fill: parent
            enabled: button.tappable
            onClicked: {
                if (bar.model.actionCase === "buy")
                    bar.model.buy();
                else if (bar.model.actionCase === "putOn")
                    bar.model.wear(true);
                else if (bar.model.actionCase === "takeOff")
                    bar.model.wear(false);
            }
        }
    }
}
