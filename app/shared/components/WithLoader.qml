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
    // As large as its largest child asks: from the children's own sizes, not from where they
    // sit, since a child placed against the holder (centred, anchored to its bottom) moves
    // with the holder's size, which follows this size until the user gives one.
    implicitWidth: {
        let widest = 0;
        for (let i = 0; i < holder.children.length; ++i)
            widest = Math.max(widest, holder.children[i].implicitWidth);
        return widest;
    }
    implicitHeight: {
        let tallest = 0;
        for (let i = 0; i < holder.children.length; ++i)
            tallest = Math.max(tallest, holder.children[i].implicitHeight);
        return tallest;
    }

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
