import QtQuick
import Tavirol

// "+" and a number that counts with a cubic ease-out to the value over the duration, after
// the star picture; one accessibility element "+value".
Item {
    id: total
    objectName: "treatsTotal"
    property int value: 0
    property int duration: 900
    property real shown: 0
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: "+" + total.value

    onValueChanged: {
        if (total.duration <= 0) {
            counting.stop();
            total.shown = total.value;
            return;
        }
        counting.from = total.shown;
        counting.to = total.value;
        counting.restart();
    }
    Component.onCompleted: {
        if (total.duration <= 0 || total.value === 0) {
            total.shown = total.value;
        } else {
            counting.from = 0;
            counting.to = total.value;
            counting.restart();
        }
    }
    NumberAnimation {
        id: counting
        target: total
        property: "shown"
        duration: Math.max(1, total.duration)
        easing.type: Easing.OutCubic
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        scale: total.width > 0 && row.implicitWidth > total.width ? total.width / row.implicitWidth : 1
        ImageAsset {
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 52
            source: Assets.icon("treatStar24")
        }
        Text {
            objectName: "treatsTotalText"
            anchors.verticalCenter: parent.verticalCenter
            text: "+" + Math.round(total.shown)
            font.family: Theme.texts.displayLarge.font.family
            font.weight: Font.Bold
            font.pixelSize: 64
            lineHeight: 1.1
            color: Theme.colors.onSurface
        }
    }
}
