import QtQuick

// Sheet content for the tests: `rows` rows of 60, numbered, the first one a button.
Column {
    id: content
    property int rows: 20
    property int pageKey
    property int taps: 0
    objectName: "sheetRows"
    width: parent ? parent.width : 390

    Repeater {
        model: content.rows
        delegate: Rectangle {
            id: row
            required property int index
            objectName: "sheetRow_" + row.index
            width: content.width
            height: 60
            color: row.index % 2 === 0 ? "#E2F5FF" : "#FFF8E7"
            Text {
                anchors.centerIn: parent
                text: "Row " + (row.index + 1)
                font.pixelSize: 18
            }
            MouseArea {
                objectName: row.index === 0 ? "sheetRowButton" : ""
                enabled: row.index === 0
                anchors.fill: parent
                onClicked: content.taps++
            }
        }
    }
}
