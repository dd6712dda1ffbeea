import QtQuick
import Tavirol

// A titled section of a term's view. Without content and not loading it takes no room; while
// loading it shows a placeholder (a 100 × 12 bar over a full-width 40 high one); otherwise
// the title with the header action at the far end, and the content `titleSpacing` below.
// The content comes in over 300 ms, sliding up from 0.3 of its height, `index` × 50 ms
// late; placeholder and content cross-fade over 300 ms, stacked at the top left.
Item {
    id: section
    property string title
    property int index: 0
    property real titleSpacing: 8
    property bool loading
    property bool hasContent
    default property alias content: body.data
    property alias headerAction: action.data
    readonly property bool showsContent: section.hasContent && !section.loading
    readonly property int crossFadeMs: Motion.reduced ? 0 : 300
    visible: section.loading || section.hasContent || placeholder.opacity > 0 || filled.crossFade > 0
    implicitHeight: section.loading || section.hasContent
        ? (section.showsContent ? filled.implicitHeight : placeholder.implicitHeight) : 0

    Column {
        id: placeholder
        objectName: "termSectionPlaceholder"
        width: section.width
        spacing: 12
        opacity: section.loading ? 1 : 0
        visible: section.loading || opacity > 0
        Behavior on opacity {
            NumberAnimation {
                duration: section.crossFadeMs
                easing.type: section.loading ? Easing.OutQuad : Easing.InQuad
            }
        }
        ContainerSkeleton { width: 100; height: 12; cornerRadius: 4 }
        ContainerSkeleton { width: section.width; height: 40; cornerRadius: 8 }
    }

    Column {
        id: filled
        objectName: "termSectionContent"
        width: section.width
        spacing: section.titleSpacing
        readonly property real shown: section.showsContent ? 1 : 0
        property real crossFade: filled.shown
        Behavior on crossFade {
            NumberAnimation {
                duration: section.crossFadeMs
                easing.type: section.showsContent ? Easing.OutQuad : Easing.InQuad
            }
        }
        opacity: filled.crossFade * entrance.opacity
        visible: section.showsContent || filled.crossFade > 0
        transform: [entrance.translate]
        FadeVerticalSlide {
            id: entrance
            objectName: "termSectionEntrance"
            target: filled
            index: section.index
            delayMultiplier: 50
            slideFrom: 0.3
            active: section.showsContent
        }

        Item {
            width: section.width
            height: Math.max(titleText.implicitHeight, action.childrenRect.height)
            Text {
                id: titleText
                anchors.left: parent.left
                anchors.right: action.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                font: Theme.texts.labelLarge.font
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
            Item {
                id: action
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: childrenRect.width
                height: childrenRect.height
            }
        }
        Item {
            id: body
            width: section.width
            height: childrenRect.height
        }
    }
}
