import QtQuick
import Tavirol

// The dashed card that starts a new deck: a plus over "Create" in the primary colour, half
// as high as it is wide. A tap runs `tapped`.
Item {
    id: card
    signal tapped()
    width: parent ? parent.width : 200
    height: Math.round(card.width / 2)

    Canvas {
        id: border
        anchors.fill: parent
        property color stroke: Theme.colors.primary
        onStrokeChanged: border.requestPaint()
        onWidthChanged: border.requestPaint()
        onHeightChanged: border.requestPaint()
        onPaint: {
            const ctx = border.getContext("2d")
            const r = 24
            const w = border.width - 1
            const h = border.height - 1
            ctx.reset()
            ctx.strokeStyle = border.stroke
            ctx.lineWidth = 1
            ctx.setLineDash([6, 2])
            ctx.beginPath()
            ctx.moveTo(0.5 + r, 0.5)
            ctx.arcTo(0.5 + w, 0.5, 0.5 + w, 0.5 + h, r)
            ctx.arcTo(0.5 + w, 0.5 + h, 0.5, 0.5 + h, r)
            ctx.arcTo(0.5, 0.5 + h, 0.5, 0.5, r)
            ctx.arcTo(0.5, 0.5, 0.5 + w, 0.5, r)
            ctx.closePath()
            ctx.stroke()
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Theme.withOpacity(Theme.colors.primary, 0.1)
        visible: tap.pressed
    }
    Column {
        anchors.centerIn: parent
        spacing: 16
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            source: Assets.icon("plus24")
        }
        Text {
            objectName: "publicDeckCreateCardLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            readonly property string word: I18n.t("common.actions.create")
            text: word.charAt(0).toUpperCase() + word.slice(1)
            font: Theme.texts.titleSmall.font
            color: Theme.colors.primary
        }
    }
    MouseArea {
        id: tap
        objectName: "publicDeckCreateCard"
        anchors.fill: parent
        onClicked: card.tapped()
    }
}
