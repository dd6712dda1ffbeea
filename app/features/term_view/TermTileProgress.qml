pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The memory bar of a saved term: a thin bar that drains as the term is forgotten, its label
// and icon, and the time of the next review. Give the dates directly, or a model the owner
// keeps (the term grid does).
Column {
    id: bar
    objectName: "termTileProgress"
    property date lastReview
    property date nextReview
    property real memoryStability: -1
    property bool isNew
    property bool learned
    property bool showNextReview
    property bool animate
    property TermTileProgressModel model: own
    spacing: 4

    TermTileProgressModel {
        id: own
        lastReview: bar.lastReview
        nextReview: bar.nextReview
        memoryStability: bar.memoryStability
        isNew: bar.isNew
        learned: bar.learned
        showNextReview: bar.showNextReview
        animate: bar.animate
    }

    Binding { target: bar.model; property: "active"; value: bar.visible }

    Rectangle {
        width: bar.width
        height: 2
        color: bar.model.trackColor
        Rectangle {
            objectName: "termTileProgressFill"
            width: parent.width * bar.model.fill
            height: parent.height
            color: bar.model.barColor
        }
    }

    Item {
        width: bar.width
        height: Math.max(label.implicitHeight, 12)
        Text {
            id: label
            objectName: "termTileProgressLabel"
            anchors.left: parent.left
            anchors.right: icon.left
            anchors.rightMargin: 8
            text: bar.model.labelTranslated ? I18n.t(bar.model.label) : bar.model.label
            font: Theme.texts.bodySmall.font
            color: bar.model.textColor
            elide: Text.ElideRight
        }
        TintedIcon {
            id: icon
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            source: Assets.icon(bar.model.icon)
            color: bar.model.textColor
        }
    }

    Text {
        objectName: "termTileProgressNextReview"
        visible: text.length > 0
        width: bar.width
        text: bar.model.nextReviewText
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
}
