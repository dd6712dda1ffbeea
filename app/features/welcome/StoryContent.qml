pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One story page: the background, 56 of space, then the picture (covered at its top by a
// fade of the background colour on the last page), and the title and subtitle at the
// bottom, left-aligned above the space kept for the bottom actions. The picture, the
// title and the subtitle fade and slide in, the texts 700 ms and 1100 ms later.
Rectangle {
    id: content
    property var page: ({})
    property bool compact: false
    property real bottomReserve: 0
    property real fadeHeight: 0
    property var fadeOpacities: []
    // Set when the page shows: the entry motion runs again.
    property bool active: false
    color: content.page.usesPrimary ? Theme.colors.primary : content.page.background
    clip: true

    ImageAsset {
        id: picture
        objectName: "storyPicture"
        y: 56 + (1 - picture.entry) * picture.height * 0.1
        width: content.width
        height: Math.max(0, content.height - 56 - content.bottomReserve - texts.height)
        fillMode: Image.PreserveAspectCrop
        source: Assets.image(content.page.image)
        property real entry: 1
        opacity: picture.entry
    }
    Column {
        // The fade of the background colour over the top of the picture (last page only).
        objectName: "storyFade"
        visible: content.page.gradient === true
        y: 56
        width: content.width
        Repeater {
            model: content.fadeOpacities
            delegate: Rectangle {
                id: band
                required property real modelData
                width: content.width
                height: content.fadeHeight / Math.max(1, content.fadeOpacities.length)
                color: Theme.withOpacity(content.color, band.modelData)
            }
        }
    }
    Column {
        id: texts
        x: 24
        width: content.width - 48
        anchors.bottom: parent.bottom
        anchors.bottomMargin: content.bottomReserve
        spacing: 8
        Text {
            id: title
            objectName: "storyTitle"
            property real entry: 1
            width: texts.width
            height: 2 * 52
            text: content.page.title
            font.family: (content.compact ? Theme.texts.displayMedium : Theme.texts.displayLarge).font.family
            font.weight: (content.compact ? Theme.texts.displayMedium : Theme.texts.displayLarge).font.weight
            font.pixelSize: 48
            fontSizeMode: Text.Fit
            minimumPixelSize: 16
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignBottom
            color: Theme.colors.onPrimary
            opacity: title.entry
        }
        Text {
            id: subtitle
            objectName: "storySubtitle"
            property real entry: 1
            readonly property font style: (content.compact ? Theme.texts.displaySmall : Theme.texts.displayMedium).font
            width: texts.width
            height: 3 * (subtitle.style.pixelSize + 6)
            text: content.page.subtitle
            font.family: subtitle.style.family
            font.pixelSize: subtitle.style.pixelSize
            fontSizeMode: Text.Fit
            minimumPixelSize: 14
            wrapMode: Text.Wrap
            color: Theme.colors.onPrimary
            opacity: subtitle.entry
        }
    }

    onActiveChanged: if (content.active && !Motion.reduced) entry.restart()
    ParallelAnimation {
        id: entry
        NumberAnimation { target: picture; property: "entry"; from: 0; to: 1; duration: 600; easing.type: Easing.InOutQuad }
        SequentialAnimation {
            PropertyAction { target: title; property: "entry"; value: 0 }
            PauseAnimation { duration: 700 }
            NumberAnimation { target: title; property: "entry"; from: 0; to: 1; duration: 600; easing.type: Easing.InOutQuad }
        }
        SequentialAnimation {
            PropertyAction { target: subtitle; property: "entry"; value: 0 }
            PauseAnimation { duration: 1100 }
            NumberAnimation { target: subtitle; property: "entry"; from: 0; to: 1; duration: 600; easing.type: Easing.InOutQuad }
        }
    }
}
