pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.lottieqt
import Tavirol

// The sheet of a gift: a star bursting in front of turning rays, what the gift is for, its
// rows ticking in one after the other, the total counting up once the rows are in, and the
// collect button. Without animation everything shows at once.
Column {
    id: sheet
    objectName: "treatsGiftSheet"
    property int sheetKey: 0
    property string eyebrow
    property string title
    property var figures: []
    property var lines: []
    property int total: 0
    property string collectLabel
    property int countUpDelay: 700
    property bool animate: true
    property bool counting: !animate
    width: parent ? parent.width : 342
    spacing: 12

    Timer {
        interval: sheet.countUpDelay
        running: sheet.animate
        onTriggered: sheet.counting = true
    }

    // The gift scene.
    Item {
        id: scene
        width: sheet.width
        height: 132
        TreatsRaysPainter {
            id: rays
            anchors.centerIn: parent
            width: 200
            height: 200
            color: "#F5BE45"
            opacity: sheet.animate ? 0 : 1
            NumberAnimation on rotation {
                running: sheet.animate
                from: 0
                to: 360
                duration: 14000
                loops: Animation.Infinite
            }
            SequentialAnimation on opacity {
                running: sheet.animate
                PauseAnimation { duration: 600 }
                NumberAnimation { to: 1; duration: 800 }
            }
        }
        ImageAsset {
            id: giftStar
            objectName: "treatsGiftStar"
            anchors.centerIn: parent
            width: 140
            height: 140
            sourceSize { width: 140; height: 140 }
            source: Assets.icon("treatStar24")
            Accessible.ignored: true
            opacity: sheet.animate ? 0 : 1
            scale: sheet.animate ? 0.2 : 1
            SequentialAnimation on opacity {
                running: sheet.animate
                PauseAnimation { duration: 400 }
                NumberAnimation { to: 1; duration: 300 }
            }
            SequentialAnimation on scale {
                running: sheet.animate
                PauseAnimation { duration: 400 }
                NumberAnimation { to: 1; duration: 1000; easing.type: Easing.OutBack }
            }
        }
        Timer {
            interval: 450
            running: sheet.animate
            onTriggered: {
                if (!giftStar.visible || giftStar.width <= 0)
                    return;
                const centre = giftStar.mapToItem(null, giftStar.width / 2, giftStar.height / 2);
                TreatsFlyOverlay.setPendingOrigin(centre);
                AppHaptics.lightImpact();
                fountain.x = centre.x - 130;
                fountain.y = centre.y - 286;
                fountain.active = true;
                fountainEnd.restart();
            }
        }
        Timer {
            id: fountainEnd
            interval: 1600
            onTriggered: fountain.active = false
        }
    }
    // The fountain plays in the window's overlay above the sheet once the star is in. It is
    // made with the sheet and only shown and started then: a loader cannot make a bound
    // component outside the context it was made in.
    LottieAnimation {
        id: fountain
        objectName: "treatsGiftFountain"
        property bool active: false
        parent: sheet.Window.contentItem
        visible: fountain.active
        width: 260
        height: 260
        z: 1000
        source: Assets.lottie("treatFountain")
        loops: 1
        autoPlay: false
        onActiveChanged: {
            if (fountain.active)
                fountain.gotoAndPlay(0);
            else
                fountain.stop();
        }
    }

    Text {
        objectName: "treatsGiftEyebrow"
        width: sheet.width
        horizontalAlignment: Text.AlignHCenter
        text: sheet.eyebrow
        font.pixelSize: 12
        font.letterSpacing: 1.2
        font.weight: Font.DemiBold
        color: Theme.withOpacity(Theme.colors.onSurface, 0.65)
    }
    Text {
        objectName: "treatsGiftTitle"
        width: sheet.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: sheet.title
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
    }
    Rectangle {
        objectName: "treatsGiftBox"
        visible: sheet.figures.length > 0 || sheet.lines.length > 0
        width: sheet.width
        height: boxColumn.implicitHeight + 24
        radius: 20
        color: Theme.colors.surfaceContainerHighest
        Column {
            id: boxColumn
            x: 16
            y: 12
            width: parent.width - 32
            Row {
                id: stats
                objectName: "treatsGiftFigures"
                visible: sheet.figures.length > 0
                width: parent.width
                opacity: sheet.animate ? 0 : 1
                // The row's slide, as the lines': from 8 % of its width to the left.
                readonly property real slideOffset: figuresSlide.x
                transform: Translate { id: figuresSlide; x: sheet.animate ? -0.08 * stats.width : 0 }
                Repeater {
                    model: sheet.figures
                    delegate: Column {
                        id: figure
                        required property var modelData
                        width: stats.width / 3
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: figure.modelData.number
                            font: Theme.texts.displaySmall.font
                            renderType: Theme.texts.displaySmall.renderType
                            color: Theme.colors.onSurface
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: figure.modelData.label
                            font: Theme.texts.bodySmall.font
                            color: Theme.withOpacity(Theme.colors.onSurface, 0.65)
                        }
                    }
                }
                SequentialAnimation on opacity {
                    running: sheet.animate && sheet.figures.length > 0
                    PauseAnimation { duration: 700 }
                    NumberAnimation { to: 1; duration: 400 }
                }
                SequentialAnimation {
                    running: sheet.animate && sheet.figures.length > 0
                    PauseAnimation { duration: 700 }
                    NumberAnimation { target: figuresSlide; property: "x"; to: 0; duration: 500; easing.type: Easing.OutCubic }
                }
            }
            Rectangle {
                visible: sheet.figures.length > 0 && sheet.lines.length > 0
                width: parent.width
                height: 1
                color: Theme.colors.outlineVariant
            }
            Repeater {
                model: sheet.lines
                delegate: TreatsAmountLine {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property int order: index + (sheet.figures.length > 0 ? 1 : 0)
                    width: boxColumn.width
                    label: modelData.label
                    amount: modelData.amount
                    opacity: sheet.animate ? 0 : 1
                    readonly property real slideOffset: slide.x
                    transform: Translate { id: slide; x: sheet.animate ? -0.08 * row.width : 0 }
                    SequentialAnimation on opacity {
                        running: sheet.animate
                        PauseAnimation { duration: 700 + 250 * row.order }
                        NumberAnimation { to: 1; duration: 400 }
                    }
                    SequentialAnimation {
                        running: sheet.animate
                        PauseAnimation { duration: 700 + 250 * row.order }
                        NumberAnimation { target: slide; property: "x"; to: 0; duration: 500; easing.type: Easing.OutCubic }
                    }
                }
            }
        }
    }
    TreatsTotal {
        objectName: "treatsGiftTotal"
        width: sheet.width
        height: 80
        value: sheet.counting ? sheet.total : 0
        duration: sheet.animate ? 900 : 0
    }
    AppButton {
        objectName: "treatsGiftCollect"
        width: sheet.width
        height: 64
        text: sheet.collectLabel
        onClicked: {
            AppHaptics.lightImpact();
            if (sheet.sheetKey > 0)
                AppNavigation.closeSheet(sheet.sheetKey);
        }
    }
}
