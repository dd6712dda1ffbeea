import QtQuick
import Tavirol

// The explore tab for now: the word of the day above the page the catalogue will replace.
Rectangle {
    id: page
    objectName: "exploreDailyWordPage"
    property string routeName
    property string location
    property var parameters: []
    color: Theme.pageBackground

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 48
        Column {
            id: column
            x: 16
            y: 24
            width: page.width - 32
            spacing: 24
            DailyWord {
                width: column.width
            }
        }
    }
}
