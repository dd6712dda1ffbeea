import QtQuick
import Tavirol

// A picture of the host's assets. A picture that cannot be loaded leaves an empty 28 x 28
// box and a line in the log; users never see a placeholder text.
Item {
    id: asset
    objectName: "imageAsset"
    property url source
    property int fillMode: Image.PreserveAspectFit
    // The size the picture is drawn at before it is fitted into the box; by default its own
    // size. Give the box's size for a vector picture shown larger than it is drawn, or it
    // is scaled up from a small bitmap and blurs.
    property alias sourceSize: picture.sourceSize
    readonly property bool missing: picture.status === Image.Error || String(asset.source).length === 0
    implicitWidth: missing ? 28 : picture.implicitWidth
    implicitHeight: missing ? 28 : picture.implicitHeight

    Image {
        id: picture
        anchors.fill: parent
        visible: !asset.missing
        source: asset.source
        fillMode: asset.fillMode
        asynchronous: false
        onStatusChanged: {
            if (picture.status === Image.Error)
                Assets.logMissing(asset.source);
        }
    }
}
