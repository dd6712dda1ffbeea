pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The dog: tail, body, closed eyes, catching and munching poses and the outfit layers,
// stacked on one canvas. It breathes, wags now and then and blinks unless motion is
// reduced; the feeding moment moves it and picks its poses.
Item {
    id: dog
    objectName: "treatsMovingDog"
    property var layers: []
    // The pixel height at which the pictures are decoded (TreatsRoom.dogCacheHeight).
    property int cacheHeight: Math.round(233 * Screen.devicePixelRatio)
    property bool animate: true
    property bool playing: false
    property real moment: 0
    property real breath
    property real wag
    property real blink
    property real hop: 0
    Accessible.role: Accessible.Graphic
    Accessible.name: I18n.t("treats_screen.dog_label")

    NumberAnimation on breath { running: dog.animate; from: 0; to: 1; duration: 3400; loops: Animation.Infinite }
    NumberAnimation on wag { running: dog.animate; from: 0; to: 1; duration: 3200; loops: Animation.Infinite }
    NumberAnimation on blink { running: dog.animate; from: 0; to: 1; duration: 4600; loops: Animation.Infinite }
    onAnimateChanged: {
        if (!dog.animate) {
            dog.breath = 0;
            dog.wag = 0;
            dog.blink = 0;
        }
    }
    SequentialAnimation {
        id: hopping
        NumberAnimation { target: dog; property: "hop"; to: -16; duration: 225; easing.type: Easing.OutCubic }
        NumberAnimation { target: dog; property: "hop"; to: 0; duration: 188; easing.type: Easing.InCubic }
        NumberAnimation { target: dog; property: "hop"; to: -6; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { target: dog; property: "hop"; to: 0; duration: 187; easing.type: Easing.InCubic }
    }

    Item {
        id: canvas
        width: dog.width
        height: dog.height
        y: dog.hop + (dog.playing && dog.animate ? TreatsViews.dogOffset(dog.moment) : 0)
        readonly property real b: (1 - Math.cos(2 * Math.PI * dog.breath)) / 2
        transform: Scale {
            origin.x: canvas.width / 2
            origin.y: canvas.height
            xScale: 1 + 0.006 * canvas.b
            yScale: 1 + 0.018 * canvas.b
        }
        layer.enabled: false
        Image {
            anchors.fill: parent
            source: Assets.image("treatsDogTail")
            sourceSize.height: dog.cacheHeight
            transform: Rotation {
                origin.x: canvas.width * 0.295
                origin.y: canvas.height * 0.8
                angle: TreatsViews.tailAngle(dog.playing, dog.animate, dog.moment, dog.wag) * 180 / Math.PI
            }
        }
        Image {
            anchors.fill: parent
            source: Assets.image("treatsDogBody")
            sourceSize.height: dog.cacheHeight
        }
        Image {
            anchors.fill: parent
            visible: TreatsViews.eyesClosed(dog.playing, dog.moment, dog.blink)
            source: Assets.image("treatsDogBlink")
            sourceSize.height: dog.cacheHeight
        }
        Image {
            anchors.fill: parent
            visible: TreatsViews.catching(dog.playing, dog.moment)
            source: Assets.image("treatsDogCatch")
            sourceSize.height: dog.cacheHeight
        }
        Image {
            anchors.fill: parent
            visible: TreatsViews.munching(dog.playing, dog.moment)
            source: Assets.image("treatsDogMunch")
            sourceSize.height: dog.cacheHeight
        }
        // By place, so that a layer whose address changes keeps its old picture until the
        // new one is ready.
        Repeater {
            model: dog.layers.length
            delegate: TreatsKeptImage {
                required property int index
                objectName: "treatsDogLayer_" + index
                anchors.fill: parent
                source: TreatsLayerImages.source(dog.layers[index] || "")
                decodeHeight: dog.cacheHeight
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            AppHaptics.selectionClick();
            if (dog.animate)
                hopping.restart();
        }
    }
}
