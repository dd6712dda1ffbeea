import QtQuick
import Tavirol

// The picture of a dictionary collection: the network picture first, the stored copy when
// there is no address or the network picture fails (for good), the fallback when neither
// can be shown; the placeholder (else the fallback) while the stored copy is looked up.
Item {
    id: view
    objectName: "collectionImageView"
    property string imageKey
    property string thumbnailUrl
    property string imageUrl
    property int fillMode: Image.PreserveAspectCrop
    property Component fallback: null
    property Component placeholder: null
    readonly property string shows: state.shows
    readonly property alias model: state
    clip: true

    CollectionImageModel {
        id: state
        imageKey: view.imageKey
        thumbnailUrl: view.thumbnailUrl
        imageUrl: view.imageUrl
    }

    Image {
        id: network
        objectName: "collectionNetworkImage"
        anchors.fill: parent
        visible: view.shows === "network"
        source: state.remoteUrl
        fillMode: view.fillMode
        asynchronous: true
        onStatusChanged: {
            if (network.status === Image.Error)
                state.networkFailed();
        }
    }
    Image {
        id: local
        objectName: "collectionLocalImage"
        anchors.fill: parent
        visible: view.shows === "local"
        source: state.localUrl
        fillMode: view.fillMode
        onStatusChanged: {
            if (local.status === Image.Error)
                state.localDecodeFailed();
        }
    }
    Loader {
        objectName: "collectionImageFallback"
        anchors.fill: parent
        active: view.shows === "fallback" || view.shows === "placeholder"
        sourceComponent: view.shows === "placeholder" && view.placeholder ? view.placeholder : view.fallback
    }
}
