pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The parsed pairs, numbered, with the flags of their pair (a question mark in the error
// colour for a pair not chosen yet); a line for the pairs not shown.
Column {
    id: preview
    objectName: "wordsImportPreview"
    property var drafts: []
    property int total: drafts.length
    property int maxRows: 0   // 0: every given row
    property bool showMore: false
    readonly property int shown: maxRows > 0 ? Math.min(maxRows, drafts.length) : drafts.length
    visible: drafts.length > 0
    spacing: 8

    Rectangle {
        width: preview.width
        height: Math.min(rows.implicitHeight + 2, preview.maxRows > 0 ? 120 : 200)
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.outline
        clip: true
        Flickable {
            anchors.fill: parent
            anchors.margins: 1
            contentHeight: rows.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: preview.shown
                    delegate: Item {
                        id: row
                        required property int index
                        readonly property var draft: preview.drafts[index]
                        readonly property string pair: String(row.draft.pair || "")
                        width: rows.width
                        height: 40
                        Text {
                            id: number
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: (row.index + 1) + "."
                            font: Theme.texts.bodyMedium.font
                            color: Theme.colors.onSurfaceVariant
                        }
                        Text {
                            anchors.left: number.right
                            anchors.leftMargin: 8
                            anchors.right: flags.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            text: I18n.tArgs("words_import.preview.wordPair", [String(row.draft.studyTerm), String(row.draft.nativeTerm)])
                            font: Theme.texts.bodyMedium.font
                            color: row.pair.length > 0 ? Theme.colors.onSurface : Theme.colors.error
                        }
                        Item {
                            id: flags
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: row.pair.length > 0 ? pairIcons.implicitWidth : 16
                            height: 20
                            LanguagePairIcons {
                                id: pairIcons
                                visible: row.pair.length > 0
                                anchors.verticalCenter: parent.verticalCenter
                                pair: row.pair
                                flagSize: 18
                                arrowSize: 10
                            }
                            Text {
                                visible: row.pair.length === 0
                                anchors.centerIn: parent
                                text: "?"
                                font: Theme.texts.titleSmall.font
                                color: Theme.colors.error
                            }
                        }
                        Rectangle {
                            visible: row.index < preview.shown - 1
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.withOpacity(Theme.colors.outline, 0.3)
                        }
                    }
                }
            }
        }
    }
    Text {
        objectName: "wordsImportPreviewMore"
        visible: preview.showMore && preview.total > preview.shown
        text: I18n.plural("words_import.preview.moreLabel", preview.total - preview.shown, [preview.total - preview.shown])
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }
}
