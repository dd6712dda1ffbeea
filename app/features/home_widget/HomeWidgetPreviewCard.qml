pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// A card that imitates the home-screen widget (its buttons do nothing). `item` is a preview
// item map (word, translation, soundOut, pictureUrl) or empty for the empty form.
Rectangle {
    id: card
    objectName: "homeWidgetPreviewCard"
    property var item: ({})
    property bool showSoundOut: true
    readonly property bool empty: !item || item.word === undefined
    readonly property color blue: "#2F54E2"
    Accessible.ignored: true
    color: "white"
    radius: 22
    implicitHeight: Math.max(emptyRow.implicitHeight, current.implicitHeight) + 28

    Row {
        id: emptyRow
        objectName: "homeWidgetPreviewEmpty"
        visible: card.empty
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
        spacing: 12
        Image {
            width: 64
            height: 80
            fillMode: Image.PreserveAspectFit
            source: Assets.image("mascotReminderWaiting")
            sourceSize.width: 128
            sourceSize.height: 160
        }
        Column {
            width: parent.width - 64 - 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Text { text: "Tavirol"; color: card.blue; font.pixelSize: 12; font.weight: Font.DemiBold }
            Item { width: 1; height: 8 }
            Text {
                objectName: "homeWidgetPreviewEmptyTitle"
                width: parent.width
                wrapMode: Text.Wrap
                text: I18n.t("home_widget.preview.empty_title")
                color: "#050C26"
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Item { width: 1; height: 4 }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: I18n.t("home_widget.preview.empty_hint")
                color: "#4D5573"
                font.pixelSize: 13
            }
        }
    }

    component WordRow: Row {
        id: wordRow
        property var item: ({})
        // Only the current row's parts carry their names (tests find them by name).
        property bool current: true
        readonly property bool empty: !wordRow.item || wordRow.item.word === undefined
        spacing: 0

        Item {
            id: picture
            readonly property bool shown: !wordRow.empty && (wordRow.item.pictureUrl || "") !== ""
            visible: shown
            width: shown ? 84 : 0
            height: 72
            // The picture's centre square with corners rounded by 14. An item's clip is always
            // square, so the canvas clips its drawing to the rounded outline itself; a picture
            // that fails to load leaves the square empty.
            Canvas {
                id: roundedPicture
                objectName: wordRow.current ? "homeWidgetPreviewPicture" : ""
                width: 72
                height: 72
                readonly property string url: picture.shown ? wordRow.item.pictureUrl : ""
                onUrlChanged: {
                    if (roundedPicture.url !== "")
                        roundedPicture.loadImage(roundedPicture.url);
                    roundedPicture.requestPaint();
                }
                onImageLoaded: roundedPicture.requestPaint()
                onPaint: {
                    const ctx = roundedPicture.getContext("2d");
                    ctx.reset();
                    const url = roundedPicture.url;
                    if (url === "" || !roundedPicture.isImageLoaded(url))
                        return;
                    const data = ctx.createImageData(url);
                    const side = Math.min(data.width, data.height);
                    if (side <= 0)
                        return;
                    ctx.beginPath();
                    ctx.roundedRect(0, 0, roundedPicture.width, roundedPicture.height, 14, 14);
                    ctx.clip();
                    ctx.drawImage(url, (data.width - side) / 2, (data.height - side) / 2, side, side,
                                  0, 0, roundedPicture.width, roundedPicture.height);
                }
            }
        }
        Column {
            width: parent.width - picture.width
            spacing: 0
            Row {
                width: parent.width
                Text { text: "Tavirol"; color: card.blue; font.pixelSize: 12; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                Item { width: parent.width - 52 - 2 * 34; height: 1 }
                Repeater {
                    model: ["prev", "next"]
                    delegate: Item {
                        id: chevron
                        required property string modelData
                        width: 34
                        height: 28
                        Rectangle {
                            anchors.right: parent.right
                            width: 28; height: 28; radius: 14; color: "#EBEEFD"
                            Text {
                                anchors.centerIn: parent
                                text: chevron.modelData === "prev" ? "\u2039" : "\u203A"
                                color: card.blue
                                font.pixelSize: 18
                                font.weight: Font.Bold
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 8 }
            Row {
                width: parent.width
                Text {
                    objectName: wordRow.current ? "homeWidgetPreviewWord" : ""
                    width: Math.min(implicitWidth, parent.width - 34)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: wordRow.empty ? "" : wordRow.item.word
                    color: "#050C26"
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Item {
                    width: 34
                    height: 28
                    Rectangle {
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        width: 28; height: 28; radius: 14; color: "#EBEEFD"
                        // a small speaker
                        Rectangle { x: 8; y: 11; width: 4; height: 6; color: card.blue }
                        Rectangle { x: 11; y: 8; width: 4; height: 12; radius: 1; color: card.blue }
                        Rectangle { x: 17; y: 10; width: 2; height: 8; radius: 1; color: card.blue }
                    }
                }
            }
            Text {
                objectName: wordRow.current ? "homeWidgetPreviewSoundOut" : ""
                visible: card.showSoundOut && !wordRow.empty && (wordRow.item.soundOut || "") !== ""
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: wordRow.empty ? "" : (wordRow.item.soundOut || "")
                color: "#7B83A3"
                font.pixelSize: 13
            }
            Item { width: 1; height: 2 }
            Text {
                objectName: wordRow.current ? "homeWidgetPreviewTranslation" : ""
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: wordRow.empty ? "" : wordRow.item.translation
                color: "#4D5573"
                font.pixelSize: 15
            }
        }
    }

    // A new item cross-fades over 350 ms: the row it replaces fades out above it.
    readonly property string itemKey: card.empty ? "" : JSON.stringify(card.item)
    property var previousItem: ({})
    property var shownItem: ({})
    onItemKeyChanged: {
        card.previousItem = card.shownItem;
        card.shownItem = card.empty ? ({}) : card.item;
        crossFade.restart();
    }
    Component.onCompleted: card.shownItem = card.empty ? ({}) : card.item
    ParallelAnimation {
        id: crossFade
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 350 }
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 350 }
    }
    WordRow {
        id: current
        objectName: "homeWidgetPreviewRow"
        visible: !card.empty
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
        item: card.shownItem
    }
    WordRow {
        id: previous
        visible: opacity > 0 && !empty
        opacity: 0
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
        item: card.previousItem
        current: false
    }
}
