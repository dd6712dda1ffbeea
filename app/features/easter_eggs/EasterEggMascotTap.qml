import QtQuick
import Tavirol

// One mascot peek: placed once from the screen's size, it slides in from its edge (350 ms,
// ease-out quart), slides out the same way and then reports that it has finished. A tap on
// the mascot shows an info toast.
Item {
    id: peek
    objectName: "easterEggMascotTap"
    property int slideMs: 350
    signal finished()
    anchors.fill: parent

    // Chosen once, when the peek first has its size.
    property var place: ({ side: "left", startDx: 0, startDy: 0, rotation: 0, x: 0, y: 0 })
    property real progress: 0   // 0 at the start offset, 1 in place

    Item {
        objectName: "mascotPeek"
        x: peek.place.x + (1 - peek.progress) * peek.place.startDx
        y: peek.place.y + (1 - peek.progress) * peek.place.startDy
        width: 150
        height: 150
        rotation: peek.place.rotation
        ImageAsset {
            anchors.fill: parent
            source: Assets.image("mascotTap")
        }
        MouseArea {
            objectName: "mascotPeekTap"
            anchors.fill: parent
            onClicked: Toasts.showInfoToast(I18n.t("easter_eggs.mascot_tap.title"))
        }
    }

    property bool placed: false
    function begin() {
        if (peek.placed || peek.width <= 0 || peek.height <= 0)
            return;
        peek.placed = true;
        peek.place = EasterEggs.placePeek(peek.width, peek.height);
        slide.start();
    }
    Component.onCompleted: peek.begin()
    onWidthChanged: peek.begin()
    onHeightChanged: peek.begin()

    SequentialAnimation {
        id: slide
        onFinished: peek.finished()
        NumberAnimation { target: peek; property: "progress"; from: 0; to: 1; duration: peek.slideMs; easing.type: Easing.OutQuart }
        NumberAnimation { target: peek; property: "progress"; from: 1; to: 0; duration: peek.slideMs; easing.type: Easing.InQuart }
    }
}
