import QtQuick
import Tavirol

// The head of a week card: the label, "Last 7 days" under it, and a chevron.
Item {
    id: head
    property string label
    implicitHeight: texts.implicitHeight

    Column {
        id: texts
        width: head.width - 16 - 4
        Text {
            width: parent.width
            text: head.label
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: Theme.texts.bodySmall.font.pixelSize
            font.weight: Font.DemiBold
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        StatsCaption {
            width: parent.width
            text: I18n.t("home_page.stats.last_7_days")
        }
    }
    StatsChevron {
        anchors.right: parent.right
        anchors.top: parent.top
    }
}
