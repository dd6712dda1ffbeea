import QtQuick
import Tavirol

// The picture of a term from a web address or a file inside the application's picture
// folders. Anything else, and a picture that fails to load, shows nothing and takes no space.
Item {
    id: view
    objectName: "wordPictureImage"
    property string source
    property int fillMode: Image.PreserveAspectCrop
    readonly property bool shown: picture.status === Image.Ready
    readonly property alias kind: choice.kind

    implicitWidth: view.shown ? picture.implicitWidth : 0
    implicitHeight: view.shown ? picture.implicitHeight : 0
    visible: view.shown

    WordPictureSourceModel {
        id: choice
        source: view.source
    }

    Image {
        id: picture
        objectName: "wordPictureImageContent"
        anchors.fill: parent
        source: choice.url
        fillMode: view.fillMode
        asynchronous: choice.kind !== "file"
        cache: true
        smooth: true
        mipmap: true
    }
}
