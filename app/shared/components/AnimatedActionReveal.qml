import QtQuick

// Shows or hides its content: hidden, it is shifted right by half its width and
// transparent, and ignores touches at once; both animate over `duration` (ease in-out).
Item {
    id: reveal
    objectName: "animatedActionReveal"
    property bool shown: true
    property int duration: 220
    default property alias content: inner.data
    implicitWidth: inner.childrenRect.width
    implicitHeight: inner.childrenRect.height

    Item {
        id: inner
        objectName: "animatedActionRevealContent"
        width: reveal.width
        height: reveal.height
        enabled: reveal.shown
        x: reveal.shown ? 0 : reveal.width / 2
        opacity: reveal.shown ? 1 : 0
        Behavior on x { NumberAnimation { duration: reveal.duration; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: reveal.duration; easing.type: Easing.InOutQuad } }
    }
}
