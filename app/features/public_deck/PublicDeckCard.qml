import QtQuick
import Tavirol

// The card of a legacy public deck: the cover under a gradient of the primary colour, the
// term count and, for a private deck, its mark at the top; the name and the owner at the
// bottom. Half as high as it is wide.
Item {
    id: card
    property string name
    property int termsCount: 0
    property bool isPublic: true
    property string ownerName
    property string ownerImage
    // The colour around the card, drawn outside its rounded corners.
    property color backgroundColor: Theme.pageBackground
    signal tapped()
    width: parent ? parent.width : 326
    height: Math.round(width / 2)

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 16
        color: Theme.colors.primary
        clip: true

        Image {
            objectName: "publicDeckCardCover"
            anchors.fill: parent
            source: Assets.image("publicDeckCover")
            fillMode: Image.PreserveAspectCrop
            visible: status === Image.Ready
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.withOpacity(Theme.colors.primary, 0) }
                GradientStop { position: 1.0; color: Theme.colors.primary }
            }
        }

        // the top row: the term count and the private mark
        PublicDeckChip {
            objectName: "publicDeckCardCount"
            x: 8
            y: 8
            unit: 2
            cornerRadius: 8
            text: I18n.plural("models.words.displayName", card.termsCount, [String(card.termsCount)])
        }
        Text {
            objectName: "publicDeckCardPrivate"
            anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: 10 }
            text: card.isPublic ? "" : I18n.t("public_deck.view.state.privateAccess").toUpperCase()
            font: Theme.texts.labelMedium.font
            color: Theme.colors.onPrimary
        }

        // the bottom: the name and the owner
        Column {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
            spacing: 4
            Text {
                objectName: "publicDeckCardName"
                width: parent.width
                text: card.name
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                width: parent.width
                spacing: 4
                AvatarCircle {
                    id: avatar
                    size: 16
                    colorName: "onPrimary"
                    source: card.ownerImage
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "publicDeckCardOwner"
                    width: parent.width - avatar.width - 4
                    text: card.ownerName !== "" ? card.ownerName : I18n.t("public_deck.view.author.noName")
                    font: Theme.texts.bodySmall.font
                    lineHeight: 1.25
                    color: Theme.colors.onPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        // the rounded corners: the page's colour drawn outside them
        Canvas {
            id: corners
            anchors.fill: parent
            property color outside: card.backgroundColor
            onOutsideChanged: corners.requestPaint()
            onWidthChanged: corners.requestPaint()
            onHeightChanged: corners.requestPaint()
            onPaint: {
                const ctx = corners.getContext("2d")
                const r = 16
                const w = corners.width
                const h = corners.height
                ctx.reset()
                ctx.fillStyle = corners.outside
                ctx.fillRule = Qt.OddEvenFill
                ctx.beginPath()
                ctx.rect(0, 0, w, h)
                ctx.moveTo(r, 0)
                ctx.arcTo(0, 0, 0, r, r)
                ctx.lineTo(0, h - r)
                ctx.arcTo(0, h, r, h, r)
                ctx.lineTo(w - r, h)
                ctx.arcTo(w, h, w, h - r, r)
                ctx.lineTo(w, r)
                ctx.arcTo(w, 0, w - r, 0, r)
                ctx.closePath()
                ctx.fill()
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: card.tapped()
        }
    }
}
