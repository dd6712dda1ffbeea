pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The dog's room: the worn room (else the travel corner) with bed, toy and bowl, and the
// dog in its outfit. With dog-treat state: the give-treat button and the hearts under the
// scene, and the feeding moment (2400 ms) over everything when a treat is given.
Item {
    id: room
    objectName: "treatsRoom"
    property var layers: []
    property var around: ({})
    property bool hasDogTreats: false
    property int fedToday: 0
    property int dailyLimit: 0
    property int treatPrice: 0
    property var feed: null
    // The feeding moment, 0 to 1.
    property real moment: 0
    readonly property bool playing: feeding.running
    readonly property bool withBed: !!room.around.bed
    readonly property bool animate: !Motion.reduced
    // The pixel height at which the dog's pictures are decoded.
    readonly property int dogCacheHeight: TreatsViews.dogCacheHeight(Screen.devicePixelRatio)
    signal treatEaten()
    implicitHeight: 256 + (hasDogTreats ? 6 + controls.height : 0)

    NumberAnimation {
        id: feeding
        target: room
        property: "moment"
        from: 0
        to: 1
        duration: 2400
    }
    onMomentChanged: {
        if (feeding.running && room.moment >= 0.21 && !room.munched) {
            room.munched = true;
            // The screen's model plays the munch sound and its one light haptic.
            room.treatEaten();
        }
    }
    property bool munched: false

    function giveTreat() {
        const feed = room.feed;
        if (feeding.running || !feed)
            return;
        if (feed()) {
            AppHaptics.selectionClick();
            room.munched = false;
            feeding.restart();
        }
    }

    Rectangle {
        id: scene
        objectName: "treatsScene"
        width: room.width
        height: 256
        radius: 24
        clip: true
        color: "#F3E7D3"
        // The travel corner while no worn room is shown: none is worn, its picture failed,
        // or the first one is still loading. A room that replaces another keeps the old one
        // on screen until it is ready.
        Image {
            id: travelCorner
            objectName: "treatsTravelCorner"
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: Assets.image("treatsRoomTravel")
            sourceSize.width: scene.width * Screen.devicePixelRatio
            visible: worn.blank
        }
        TreatsKeptImage {
            id: worn
            objectName: "treatsWornRoom"
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: TreatsLayerImages.source(room.around.room || "")
            decodeWidth: scene.width * Screen.devicePixelRatio
        }
        TreatsKeptImage {
            objectName: "treatsBed"
            width: 236
            height: 110
            x: (scene.width - width) / 2
            y: scene.height - 2 - height
            fillMode: Image.PreserveAspectFit
            verticalAlignment: Image.AlignBottom
            source: TreatsLayerImages.source(room.around.bed || "")
            decodeWidth: width * Screen.devicePixelRatio
            decodeHeight: height * Screen.devicePixelRatio
        }
        TreatsMovingDog {
            id: dog
            width: TreatsViews.dogWidth
            height: 233
            x: (scene.width - width) / 2
            y: 256 - (room.withBed ? 20 : 10) - 233
            layers: room.layers
            cacheHeight: room.dogCacheHeight
            animate: room.animate
            playing: room.playing
            moment: room.moment
        }
        TreatsKeptImage {
            objectName: "treatsToy"
            width: 64
            height: 44
            x: 20
            y: scene.height - 8 - height
            fillMode: Image.PreserveAspectFit
            verticalAlignment: Image.AlignBottom
            source: TreatsLayerImages.source(room.around.toy || "")
            decodeWidth: width * Screen.devicePixelRatio
            decodeHeight: height * Screen.devicePixelRatio
        }
        TreatsKeptImage {
            objectName: "treatsBowl"
            width: 76
            height: 46
            x: scene.width - 14 - width
            y: scene.height - 6 - height
            fillMode: Image.PreserveAspectFit
            verticalAlignment: Image.AlignBottom
            source: TreatsLayerImages.source(room.around.bowl || "")
            decodeWidth: width * Screen.devicePixelRatio
            decodeHeight: height * Screen.devicePixelRatio
        }
    }

    Flow {
        id: controls
        visible: room.hasDogTreats
        y: 256 + 6
        width: room.width
        spacing: 8
        TreatsGiveTreatButton {
            full: room.fedToday >= room.dailyLimit
            price: room.treatPrice
            onTapped: room.giveTreat()
        }
        Item {
            width: Math.max(0, controls.width - 8 - controls.children[0].width - hearts.width)
            height: 1
        }
        TreatsHappyHearts {
            id: hearts
            filled: TreatsViews.heartsFilled(room.fedToday, room.playing, room.moment)
            count: room.dailyLimit
            pop: TreatsViews.heartPop(room.playing, room.animate, room.moment)
        }
    }

    TreatsFeedOverlay {
        anchors.fill: parent
        visible: room.hasDogTreats && room.playing
        moment: room.moment
        animate: room.animate
        mouth: TreatsViews.mouth(room.width, room.withBed)
        head: TreatsViews.headTop(room.width, room.withBed)
    }
}
