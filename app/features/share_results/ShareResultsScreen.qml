pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The progress share screen: the chosen card (the words, the streak or the week) scaled
// into a 9:16 frame, a tab per offered card, a note and the share button.
Rectangle {
    id: screen
    objectName: "shareResultsScreen"
    color: Theme.pageBackground

    ShareResultsModel { id: results }

    CustomAppBar {
        id: appBar
        width: parent.width
        title: I18n.t("home_page.stats.share_progress")
    }

    Loading {
        objectName: "shareResultsLoading"
        anchors.centerIn: parent
        visible: results.loading
    }
    Text {
        objectName: "shareResultsFailed"
        anchors.centerIn: parent
        visible: results.failed
        text: I18n.t("common.errors.unknown")
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurface
    }

    Item {
        id: content
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: !results.loading && !results.failed

        Item {
            id: free
            anchors { top: parent.top; left: parent.left; right: parent.right; bottom: controls.top }
            anchors.margins: 16
            // The card's frame: the largest 9:16 box that fits.
            Rectangle {
                id: frame
                objectName: "shareResultsCardFrame"
                readonly property real boxWidth: Math.min(free.width, free.height * 0.5625)
                anchors.centerIn: parent
                width: boxWidth
                height: boxWidth / 0.5625
                radius: 18
                color: "#FFF1DC"
                clip: true
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    anchors.topMargin: 10
                    radius: 18
                    color: "#2E161613"
                }
                Loader {
                    id: preview
                    objectName: "shareResultsCard"
                    width: 360
                    height: 640
                    scale: frame.width / 360
                    transformOrigin: Item.TopLeft
                    Accessible.ignored: true
                    Component.onCompleted: preview.reload()
                    function reload() {
                        if (results.cardFile === "" || results.loading || results.failed) return;
                        preview.setSource("qrc:/Tavirol/" + results.cardFile, results.cardProperties);
                    }
                    Connections {
                        target: results
                        function onChanged() { preview.reload(); }
                    }
                }
            }
        }

        Column {
            id: controls
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            spacing: 16

            Flow {
                width: parent.width
                spacing: 8
                // Centred rows of tabs.
                leftPadding: Math.max(0, (width - tabsWidth.value) / 2)
                QtObject {
                    id: tabsWidth
                    property real value: 0
                }
                Repeater {
                    id: tabs
                    model: results.cards
                    onItemAdded: tabsWidth.value = tabs.totalWidth()
                    onItemRemoved: tabsWidth.value = tabs.totalWidth()
                    function totalWidth(): real {
                        let w = 0;
                        for (let i = 0; i < tabs.count; ++i) {
                            const tab = tabs.itemAt(i) as Item;
                            if (tab) w += tab.width + (i > 0 ? 8 : 0);
                        }
                        return w;
                    }
                    delegate: Rectangle {
                        id: tab
                        required property string modelData
                        readonly property bool chosen: results.selected === tab.modelData
                        objectName: "shareTab_" + tab.modelData
                        width: label.implicitWidth + 32
                        height: 40
                        radius: 20
                        // the cards' own ink and paper, whatever the app's colours
                        color: tab.chosen ? "#161613" : "#F1ECD6"
                        Accessible.role: Accessible.Button
                        Accessible.name: label.text
                        Text {
                            id: label
                            objectName: "shareTabLabel"
                            anchors.centerIn: parent
                            text: I18n.t("share_card.screen." + tab.modelData)
                            font.family: Theme.texts.bodyMedium.font.family
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: tab.chosen ? "#FFFFFF" : "#161613"
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: results.select(tab.modelData)
                        }
                    }
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("share_card.screen.note")
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
            }
            AppButton {
                objectName: "shareResultsShare"
                width: parent.width
                presets: ["filledPrimary", "minimumSize:64"]
                // The label with the share icon lies over the button; its own label stays empty.
                Accessible.name: I18n.t("common.actions.share")
                enabled: !results.sharing
                IconButtonLabel {
                    anchors.centerIn: parent
                    text: I18n.t("common.actions.share")
                    icon: "share"
                    busy: results.sharing
                }
                onClicked: results.share(screen)
            }
        }
    }
}
