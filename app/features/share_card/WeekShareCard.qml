pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The week card: the week's words, a bar per day (new words blue over reviewed green,
// a small stub on empty days) with the mascot peeking over the box, the legend, and the
// streak and remembered pills.
ShareCardFrame {
    id: card
    property var stats: ({})
    readonly property int total: Number(card.stats.weekTotal || 0)
    readonly property var news: card.stats.weekNew || []
    readonly property var reviews: card.stats.weekReviewed || []
    readonly property var dayNames: ShareCardLayout.dayNames(card.stats.weekDates || [])
    readonly property int streak: Number(card.stats.streak || 0)
    readonly property real remembered: card.stats.weekRemembered === undefined ? -1 : Number(card.stats.weekRemembered)
    readonly property real newSum: card.news.reduce((a, b) => a + Number(b), 0)
    readonly property real reviewedSum: card.reviews.reduce((a, b) => a + Number(b), 0)
    readonly property real peak: {
        let m = 1;
        for (let i = 0; i < card.news.length; ++i)
            m = Math.max(m, Number(card.news[i]) + Number(card.reviews[i] || 0));
        return m;
    }
    backgroundColor: "#E4F4DE"
    title: I18n.t("share_card.week_title")
    headline: I18n.plural("share_card.words", card.total, [String(card.total)])

    ShareCardPills {
        id: pills
        y: parent.height - height
        maxWidth: parent.width
        entries: {
            const out = [];
            if (card.streak >= 2) out.push(pills.streak(card.streak));
            if (card.remembered >= 60) out.push(pills.remembered(card.remembered));
            return out;
        }
    }
    Item {
        id: chart
        width: parent.width
        height: Math.max(0, pills.y - (pills.height > 0 ? 12 : 0))
        Image {
            x: box.width - 12 - width
            y: 0
            width: 84
            height: 84
            fillMode: Image.PreserveAspectFit
            source: Assets.image("mascotPeek")
            sourceSize.width: 252
            asynchronous: false
        }
        Rectangle {
            id: box
            objectName: "weekShareCardChart"
            y: 46
            width: chart.width
            height: chart.height - 46
            radius: 20
            color: "#FFFFFF"
            SoftShadow {
                z: -1
                anchors.fill: parent
                radius: parent.radius
                color: "#0F161613"
                offsetY: 4
                blur: 10
            }
            Item {
                id: inner
                x: 16
                y: 16
                width: box.width - 32
                height: box.height - 28
                readonly property real barWidth: card.news.length > 0 ? (inner.width - 12 * (card.news.length - 1)) / card.news.length : 0
                readonly property real barsHeight: Math.max(0, inner.height - 8 - 15 - 10 - legend.height)
                Row {
                    spacing: 12
                    Repeater {
                        model: card.news.length
                        delegate: Column {
                            id: day
                            required property int index
                            readonly property real fresh: inner.barsHeight * Number(card.news[day.index]) / card.peak
                            readonly property real again: inner.barsHeight * Number(card.reviews[day.index] || 0) / card.peak
                            width: inner.barWidth
                            spacing: 8
                            Item {
                                width: parent.width
                                height: inner.barsHeight
                                Rectangle {
                                    objectName: "weekShareCardStub"
                                    visible: day.fresh <= 0 && day.again <= 0
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 4
                                    radius: 2
                                    color: "#E6E0C6"
                                }
                                Rectangle {
                                    visible: day.again > 0
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: day.again
                                    radius: day.fresh > 0 ? 0 : 6
                                    color: "#7ED37E"
                                    Rectangle {
                                        visible: day.fresh <= 0
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        height: Math.min(6, parent.height)
                                        color: parent.color
                                    }
                                }
                                Rectangle {
                                    visible: day.fresh > 0
                                    y: parent.height - day.again - day.fresh
                                    width: parent.width
                                    height: day.fresh
                                    radius: 6
                                    color: "#2F54E2"
                                    Rectangle {
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        height: Math.min(6, parent.height)
                                        color: parent.color
                                    }
                                }
                            }
                            ShareCardText {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                size: 12
                                text: String(card.dayNames[day.index] || "")
                                weight: day.index === card.news.length - 1 ? Font.Bold : Font.Normal
                                color: day.index === card.news.length - 1 ? "#161613" : "#5E5A4A"
                            }
                        }
                    }
                }
                Flow {
                    id: legend
                    y: inner.height - legend.height
                    width: inner.width
                    spacing: 14
                    Repeater {
                        model: card.reviewedSum > 0
                               ? [{ color: "#2F54E2", text: I18n.t("share_card.legend_new") + " " + card.newSum },
                                  { color: "#7ED37E", text: I18n.t("share_card.legend_reviewed") + " " + card.reviewedSum }]
                               : [{ color: "#2F54E2", text: I18n.t("share_card.legend_new") + " " + card.newSum }]
                        delegate: Row {
                            id: entry
                            required property var modelData
                            objectName: "weekShareCardLegend"
                            spacing: 5
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 10
                                height: 10
                                radius: 3
                                color: entry.modelData.color
                            }
                            ShareCardText {
                                size: 12
                                color: "#5E5A4A"
                                text: entry.modelData.text
                            }
                        }
                    }
                }
            }
        }
    }
}
