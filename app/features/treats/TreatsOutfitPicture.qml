pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The dog in the shop's pose with outfit layers over it, scaled so that the crop region
// (fractions of the 1159 x 1400 picture) fills the box; outside the box is clipped.
Item {
    id: outfit
    objectName: "treatsOutfitPicture"
    property var layers: []
    property var crop: ({ "left": 0, "top": 0, "right": 1, "bottom": 1 })
    readonly property real cropWidth: Math.max(0.01, crop.right - crop.left)
    readonly property real cropHeight: Math.max(0.01, crop.bottom - crop.top)
    readonly property real drawScale: Math.min(width / (cropWidth * 1159), height / (cropHeight * 1400))
    readonly property bool whole: crop.left === 0 && crop.top === 0 && crop.right === 1 && crop.bottom === 1
    clip: true

    Item {
        id: drawing
        width: 1159 * outfit.drawScale
        height: 1400 * outfit.drawScale
        x: outfit.whole ? (outfit.width - width) / 2 : outfit.width / 2 - (outfit.crop.left + outfit.cropWidth / 2) * width
        y: outfit.whole ? (outfit.height - height) / 2 : outfit.height / 2 - (outfit.crop.top + outfit.cropHeight / 2) * height
        Image {
            anchors.fill: parent
            source: Assets.image("mascotTreatsRoom")
            sourceSize.height: Math.max(1, Math.round(drawing.height * Screen.devicePixelRatio))
        }
        // By place, so that a layer whose address changes keeps its old picture until the
        // new one is ready.
        Repeater {
            model: outfit.layers.length
            delegate: TreatsKeptImage {
                required property int index
                objectName: "treatsOutfitLayer_" + index
                anchors.fill: parent
                source: TreatsLayerImages.source(outfit.layers[index] || "")
                decodeHeight: Math.max(1, Math.round(drawing.height * Screen.devicePixelRatio))
            }
        }
    }
}
