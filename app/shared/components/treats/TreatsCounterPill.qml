import QtQuick
import Tavirol

// The treats counter: a 33 x 33 star with the shown balance on a small badge across its
// lower edge. The figure counts to a new balance over 450 ms (at once with reduced motion);
// a rise makes the whole pill pulse to 1.18. A tap opens the treats screen.
Item {
    id: pill
    objectName: "treatsCounterPill"
    // The star picture: flights aim at its centre.
    readonly property Item star: starPicture
    property real figure: counter.balance
    implicitWidth: Math.max(33, badge.width)
    implicitHeight: 33 + 8
    Accessible.role: Accessible.Button
    Accessible.name: counter.accessibleLabel
    Accessible.onPressAction: counter.open()

    TreatsCounterModel {
        id: counter
        onRose: {
            if (!Motion.reduced)
                pulse.restart();
        }
        onBalanceChanged: {
            if (Motion.reduced) {
                countUp.stop();
                pill.figure = counter.balance;
            } else {
                countUp.from = pill.figure;
                countUp.to = counter.balance;
                countUp.restart();
            }
        }
    }
    // The first display starts the shop's first load, so that the treats screen opens with it.
    Component.onCompleted: {
        if (counter.shown)
            counter.touchShop();
    }
    Connections {
        target: counter
        function onChanged() {
            if (counter.shown)
                counter.touchShop();
        }
    }

    NumberAnimation {
        id: countUp
        target: pill
        property: "figure"
        duration: 450
        easing.type: Easing.OutCubic
    }
    SequentialAnimation {
        id: pulse
        NumberAnimation { target: body; property: "scale"; from: 1; to: 1.18; duration: 112 }
        NumberAnimation { target: body; property: "scale"; to: 1; duration: 168 }
    }

    Item {
        id: body
        anchors.fill: parent
        ImageAsset {
            id: starPicture
            objectName: "treatsCounterStar"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
            width: 33
            height: 33
            source: Assets.icon("treatStarPlain")
        }
        Rectangle {
            id: badge
            anchors.horizontalCenter: starPicture.horizontalCenter
            y: 33 - 8
            height: 16
            radius: 8
            width: Math.max(16, figureText.implicitWidth + 10)
            color: Theme.colors.primary
            border.color: Theme.colors.surface
            border.width: 1.5
            Text {
                id: figureText
                objectName: "treatsCounterFigure"
                anchors.centerIn: parent
                text: counter.format(pill.figure)
                font.pixelSize: 12
                font.bold: true
                color: Theme.colors.onPrimary
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: counter.open()
    }
}
