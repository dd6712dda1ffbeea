import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tavirol

// Shows its child unchanged and, while `loading` is set, a Loading overlay above the whole
// window.
Item {
    id: wrapper
    objectName: "withLoader"
    property bool loading: false
    property color overlayColor: Theme.colors.surface
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    Popup {
        objectName: "withLoaderOverlay"
        parent: T.Overlay.overlay
        visible: wrapper.loading
        modal: true
        closePolicy: Popup.NoAutoClose
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        background: null
        dim: false
        contentItem: Loading {
            backgroundColor: wrapper.overlayColor
            size: 200
        }
    }
}
