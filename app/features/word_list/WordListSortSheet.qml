pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sort sheet: three sections of criteria, each a row with its two directions; choosing
// one applies and stores it and closes the sheet.
Column {
    id: sheet
    objectName: "wordListSortSheet"
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 12

    WordListSortModel { id: sort }

    Text {
        text: I18n.t("word_list_page.sortBy.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Repeater {
        model: sort.sections
        delegate: Column {
            id: section
            required property var modelData
            width: sheet.width
            spacing: 10
            Text {
                topPadding: 8
                text: String(section.modelData.title).toUpperCase()
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.letterSpacing: 1.0
                color: Theme.colors.onSurfaceVariant
            }
            Repeater {
                model: section.modelData.rows
                delegate: Item {
                    id: row
                    required property var modelData
                    width: section.width
                    height: Math.max(44, labels.implicitHeight)
                    Column {
                        id: labels
                        width: row.width - 184
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: String(row.modelData.label)
                            elide: Text.ElideRight
                            font: Theme.texts.bodyLarge.font
                            color: Theme.colors.onSurface
                        }
                        Text {
                            width: parent.width
                            text: String(row.modelData.hint)
                            elide: Text.ElideRight
                            font: Theme.texts.bodySmall.font
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 176
                        height: 36
                        radius: 18
                        objectName: "sortTrack"
                        color: Theme.colors.tertiary
                        Row {
                            anchors.fill: parent
                            anchors.margins: 3
                            Repeater {
                                model: row.modelData.options
                                delegate: Rectangle {
                                    id: segment
                                    required property var modelData
                                    readonly property bool chosen: String(segment.modelData.value) === sort.current
                                    objectName: "sortOption_" + String(segment.modelData.value)
                                    width: 85
                                    height: 30
                                    radius: 15
                                    color: segment.chosen ? Theme.colors.primary : "transparent"
                                    Behavior on color { ColorAnimation { duration: 180 } }
                                    Accessible.role: Accessible.Button
                                    Accessible.checked: segment.chosen
                                    Text {
                                        anchors.centerIn: parent
                                        width: parent.width - 8
                                        horizontalAlignment: Text.AlignHCenter
                                        text: String(segment.modelData.label)
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 9
                                        font: Theme.texts.labelMedium.font
                                        color: segment.chosen ? Theme.colors.onPrimary : Theme.colors.onSurface
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: {
                                            sort.choose(String(segment.modelData.value));
                                            AppNavigation.closeSheet(sheet.sheetKey);
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
