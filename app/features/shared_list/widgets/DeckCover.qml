pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// A deck's cover: up to four tiles, pictures when it has any (a picture that fails or may
// not be loaded shows the plain tile of its place), else its words in the cover palette,
// else one plain tile. Its corners are rounded by `topRadius` and `bottomRadius` (both
// `radius` unless set): an item's clip is always square, so each tile draws its background
// and picture into its own outline, rounded where it meets a corner of the cover.
Item {
    id: cover
    property var urls: []
    property var words: []
    property real radius: 0
    property real topRadius: radius
    property real bottomRadius: radius
    readonly property var tiles: DeckCoverKit.tiles(Array.from(cover.urls), Array.from(cover.words), cover.width, cover.height)
    implicitHeight: 56

    Repeater {
        model: cover.tiles
        delegate: Item {
            id: tile
            required property var modelData
            required property int index
            objectName: "deckCoverTile"
            readonly property string kind: String(tile.modelData.kind)
            readonly property color background: tile.modelData.background
            x: tile.modelData.x
            y: tile.modelData.y
            width: tile.modelData.width
            height: tile.modelData.height
            // The corners this tile shares with the cover.
            readonly property bool atLeft: tile.x <= 0.5
            readonly property bool atTop: tile.y <= 0.5
            readonly property bool atRight: tile.x + tile.width >= cover.width - 0.5
            readonly property bool atBottom: tile.y + tile.height >= cover.height - 0.5
            readonly property var corners: [
                tile.atLeft && tile.atTop ? cover.topRadius : 0,
                tile.atRight && tile.atTop ? cover.topRadius : 0,
                tile.atRight && tile.atBottom ? cover.bottomRadius : 0,
                tile.atLeft && tile.atBottom ? cover.bottomRadius : 0
            ]
            Canvas {
                id: paint
                objectName: "deckCoverPicture"
                anchors.fill: parent
                readonly property string url: tile.kind === "picture" ? String(tile.modelData.text) : ""
                onUrlChanged: {
                    if (paint.url !== "")
                        paint.loadImage(paint.url);
                    paint.requestPaint();
                }
                Component.onCompleted: if (paint.url !== "") paint.loadImage(paint.url)
                onImageLoaded: paint.requestPaint()
                onWidthChanged: paint.requestPaint()
                onHeightChanged: paint.requestPaint()
                Connections {
                    target: tile
                    function onCornersChanged() { paint.requestPaint(); }
                    function onBackgroundChanged() { paint.requestPaint(); }
                }
                onPaint: {
                    const ctx = paint.getContext("2d");
                    ctx.reset();
                    const w = paint.width, h = paint.height;
                    const r = tile.corners.map(v => Math.min(v, w / 2, h / 2));
                    ctx.beginPath();
                    ctx.moveTo(r[0], 0);
                    ctx.lineTo(w - r[1], 0);
                    ctx.arcTo(w, 0, w, r[1], r[1]);
                    ctx.lineTo(w, h - r[2]);
                    ctx.arcTo(w, h, w - r[2], h, r[2]);
                    ctx.lineTo(r[3], h);
                    ctx.arcTo(0, h, 0, h - r[3], r[3]);
                    ctx.lineTo(0, r[0]);
                    ctx.arcTo(0, 0, r[0], 0, r[0]);
                    ctx.closePath();
                    ctx.fillStyle = tile.background;
                    ctx.fill();
                    if (paint.url === "" || !paint.isImageLoaded(paint.url))
                        return;
                    // as a cropping fill: the picture's middle at the tile's proportion
                    const data = ctx.createImageData(paint.url);
                    if (!data || data.width <= 0 || data.height <= 0)
                        return;
                    const scale = Math.max(w / data.width, h / data.height);
                    const sw = w / scale, sh = h / scale;
                    ctx.clip();
                    ctx.drawImage(paint.url, (data.width - sw) / 2, (data.height - sh) / 2, sw, sh, 0, 0, w, h);
                }
            }
            Text {
                objectName: "deckCoverWord"
                visible: tile.kind === "word"
                readonly property real size: Number(tile.modelData.fontSize)
                x: size / 2
                y: size / 2
                width: Math.max(0, tile.width - size)
                height: Math.max(0, tile.height - size)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: tile.kind === "word" ? String(tile.modelData.text) : ""
                font.family: Theme.texts.bodyMedium.font.family
                font.pixelSize: size
                font.weight: Font.DemiBold
                lineHeight: 1.15
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: tile.modelData.ink
            }
        }
    }
}
