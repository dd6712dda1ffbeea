import QtQuick
import QtQuick.Shapes
import Tavirol

// The dictation button of the add-term form: a microphone and "Say it".
TermAdditionInputButton {
    id: sayIt
    objectName: "termAdditionSayItButton"
    label: I18n.t("termAddition.voice.button")

    // A microphone on a 24-unit grid: the capsule, the holder and the stand.
    Item {
        id: microphone
        readonly property real unit: sayIt.iconSize / 24
        anchors.fill: parent
        Rectangle {
            x: 9 * microphone.unit
            y: 2.5 * microphone.unit
            width: 6 * microphone.unit
            height: 11.5 * microphone.unit
            radius: width / 2
            color: sayIt.contentColor
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: sayIt.contentColor
                strokeWidth: 2 * microphone.unit
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                startX: 5.5 * microphone.unit; startY: 11 * microphone.unit
                PathArc {
                    x: 18.5 * microphone.unit; y: 11 * microphone.unit
                    radiusX: 6.5 * microphone.unit; radiusY: 6.5 * microphone.unit
                    direction: PathArc.Counterclockwise
                }
                PathMove { x: 12 * microphone.unit; y: 17.5 * microphone.unit }
                PathLine { x: 12 * microphone.unit; y: 21 * microphone.unit }
                PathMove { x: 8.5 * microphone.unit; y: 21 * microphone.unit }
                PathLine { x: 15.5 * microphone.unit; y: 21 * microphone.unit }
            }
        }
    }
}
