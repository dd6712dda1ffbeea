import QtQuick

// A picture that keeps showing the last one that was ready while a new address loads: two
// images take turns, and the new one is shown only once it is ready. An empty address, or
// one that fails, shows nothing (`blank`). `shownSource` is the address on screen.
Item {
    id: kept
    property string source
    // The decoding size in pixels; 0 keeps the picture's aspect ratio on that side.
    property int decodeWidth: 0
    property int decodeHeight: 0
    property int fillMode: Image.Stretch
    property int horizontalAlignment: Image.AlignHCenter
    property int verticalAlignment: Image.AlignVCenter
    component Layer: Image {
        property string address
    }
    // The image showing (a or b), none while nothing is shown.
    property Layer front: null
    readonly property bool blank: kept.front === null
    readonly property string shownSource: kept.front ? kept.front.address : ""
    readonly property bool ready: !kept.blank && kept.shownSource === kept.source

    onSourceChanged: kept.load()
    Component.onCompleted: kept.load()

    function load() {
        if (kept.source === "") {
            kept.clear(a);
            kept.clear(b);
            kept.front = null;
            return;
        }
        const back = kept.front === a ? b : a;
        if (kept.front && kept.front.address === kept.source) {
            kept.clear(back);
            return;
        }
        back.address = kept.source;
        back.source = kept.source;
        kept.settle(back);
    }
    // Shows the image once it holds the current address and is ready; drops what failed.
    function settle(image) {
        if (image.address !== kept.source || image === kept.front)
            return;
        if (image.status === Image.Ready) {
            const old = kept.front;
            kept.front = image;
            if (old)
                kept.clear(old);
        } else if (image.status === Image.Error) {
            if (kept.front)
                kept.clear(kept.front);
            kept.front = null;
        }
    }
    function clear(image) {
        image.address = "";
        image.source = "";
    }

    Layer {
        id: a
        anchors.fill: parent
        visible: kept.front === a
        sourceSize.width: kept.decodeWidth
        sourceSize.height: kept.decodeHeight
        fillMode: kept.fillMode
        horizontalAlignment: kept.horizontalAlignment
        verticalAlignment: kept.verticalAlignment
        onStatusChanged: kept.settle(a)
    }
    Layer {
        id: b
        anchors.fill: parent
        visible: kept.front === b
        sourceSize.width: kept.decodeWidth
        sourceSize.height: kept.decodeHeight
        fillMode: kept.fillMode
        horizontalAlignment: kept.horizontalAlignment
        verticalAlignment: kept.verticalAlignment
        onStatusChanged: kept.settle(b)
    }
}
