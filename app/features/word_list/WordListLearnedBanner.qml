import QtQuick
import Tavirol

// The note at the top of the learned tab.
Rectangle {
    id: banner
    objectName: "wordListLearnedBanner"
    radius: 12
    color: "#D6FCD7"
    implicitHeight: row.implicitHeight + 24

    Row {
        id: row
        x: 12
        y: 12
        width: banner.width - 24
        spacing: 8
        TintedIcon {
            width: 16
            height: 16
            source: Assets.icon("check16")
            color: "#336F2F"
        }
        Text {
            width: row.width - 24
            text: TermViews.inlineRich(I18n.t("word_list_page.learned.banner"))
            textFormat: Text.StyledText
            font: Theme.texts.bodyMedium.font
            color: "#336F2F"
            wrapMode: Text.Wrap
        }
    }
}
