import QtQuick
import TavirolWidget
import QtQuick.Layouts

// One timeline entry in one widget family; WordWidgetModel decides what shows.
Rectangle {
    id: view

    required property WordWidgetModel widget

    readonly property bool accessory: view.widget.family === "rectangular" || view.widget.family === "inline"
    readonly property int padding: view.widget.padding

    color: view.widget.backgroundColor
    radius: view.accessory || !view.widget.rounded ? 0 : 22

    // A tap outside the buttons opens the application (the buttons take their own taps).
    MouseArea {
        anchors.fill: parent
        onClicked: view.widget.open()
    }

    component Header: RowLayout {
        id: header
        required property WordWidgetModel widget
        spacing: 6
        Text {
            objectName: "brand"
            text: header.widget.brand
            color: header.widget.accentColor
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        RoundIcon {
            objectName: "previousButton"
            visible: header.widget.showButtons
            systemName: "chevron.left"
            label: header.widget.previousLabel
            symbolColor: header.widget.accentColor
            circleColor: header.widget.buttonCircleColor
            onTapped: header.widget.previous()
        }
        RoundIcon {
            objectName: "nextButton"
            visible: header.widget.showButtons
            systemName: "chevron.right"
            label: header.widget.nextLabel
            symbolColor: header.widget.accentColor
            circleColor: header.widget.buttonCircleColor
            onTapped: header.widget.next()
        }
    }

    component WordBlock: ColumnLayout {
        id: block
        required property WordWidgetModel widget
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                id: wordLine
                objectName: "wordLine"
                // The width the row leaves and the fitted height come from the model, so the
                // layout never waits for the text to wrap.
                Layout.preferredWidth: block.widget.wordLineWidth
                Layout.preferredHeight: block.widget.wordLineHeight
                clip: true
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                color: block.widget.primaryColor
                text: block.widget.wordLineText
            }
            RoundIcon {
                objectName: "listenButton"
                visible: block.widget.showListen
                systemName: "speaker.wave.2.fill"
                label: block.widget.listenLabel
                symbolColor: block.widget.accentColor
                circleColor: block.widget.buttonCircleColor
                onTapped: block.widget.speak()
            }
        }
        Text {
            objectName: "transcription"
            Layout.fillWidth: true
            visible: block.widget.transcription !== ""
            text: block.widget.transcription
            color: block.widget.transcriptionColor
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "translation"
            Layout.fillWidth: true
            text: block.widget.translation
            color: block.widget.secondaryColor
            font.pixelSize: 15
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
    }

    component Dog: Image {
        Accessible.ignored: true
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 270
        sourceSize.height: 336
        source: "image://symbol/WidgetDog"
    }

    // Small: the header, then the word; without a word the title and the dog.
    Item {
        objectName: "smallLayout"
        visible: view.widget.family === "small"
        anchors.fill: parent
        anchors.margins: view.padding

        ColumnLayout {
            anchors.fill: parent
            visible: view.widget.hasWord
            spacing: 8
            Header {
                Layout.fillWidth: true
                widget: view.widget
            }
            Item { Layout.fillHeight: true }
            WordBlock {
                Layout.fillWidth: true
                widget: view.widget
            }
            Item { Layout.fillHeight: true }
        }
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            visible: !view.widget.hasWord
            spacing: 8
            Header {
                Layout.fillWidth: true
                widget: view.widget
            }
            Text {
                objectName: "emptyTitle"
                Layout.fillWidth: true
                Layout.preferredHeight: 3 * 14 * 1.3
                text: view.widget.emptyTitle
                color: view.widget.primaryColor
                font.pixelSize: 14
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 3
                fontSizeMode: Text.Fit
                minimumPixelSize: 14 * 0.8
                verticalAlignment: Text.AlignTop
            }
        }
        Dog {
            visible: !view.widget.hasWord
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 52
            height: 66
        }
    }

    // Medium: the picture, then the header and the word; without a word the dog, the
    // title and the hint.
    RowLayout {
        objectName: "mediumLayout"
        visible: view.widget.family === "medium"
        anchors.fill: parent
        anchors.margins: view.padding
        spacing: 14

        Item {
            objectName: "picture"
            visible: view.widget.hasPicture
            Layout.preferredWidth: 110
            Layout.preferredHeight: 110
            Layout.maximumWidth: 110
            Layout.alignment: Qt.AlignVCenter
            Image {
                anchors.fill: parent
                sourceSize.width: 330
                sourceSize.height: 330
                source: view.widget.pictureUrl
                smooth: true
            }
        }
        Dog {
            visible: !view.widget.hasWord
            Layout.preferredWidth: 90
            Layout.preferredHeight: 112
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.fillHeight: true
            spacing: 6
            Header {
                Layout.fillWidth: true
                widget: view.widget
            }
            Item { Layout.fillHeight: true }
            WordBlock {
                visible: view.widget.hasWord
                Layout.fillWidth: true
                widget: view.widget
            }
            Text {
                objectName: "emptyTitleMedium"
                visible: !view.widget.hasWord
                Layout.fillWidth: true
                Layout.preferredHeight: 2 * 17 * 1.3
                text: view.widget.emptyTitle
                color: view.widget.primaryColor
                font.pixelSize: 17
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                fontSizeMode: Text.Fit
                minimumPixelSize: 17 * 0.8
                verticalAlignment: Text.AlignTop
            }
            Text {
                objectName: "emptyHint"
                visible: !view.widget.hasWord
                Layout.fillWidth: true
                text: view.widget.emptyHint
                color: view.widget.secondaryColor
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { Layout.fillHeight: true }
        }
    }

    // Rectangular accessory: the word, its transcription and translation, one line each.
    ColumnLayout {
        objectName: "rectangularLayout"
        visible: view.widget.family === "rectangular"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        Text {
            Layout.fillWidth: true
            Layout.preferredHeight: view.widget.hasWord ? 22 : 2 * 22
            text: view.widget.hasWord ? view.widget.text : view.widget.emptyTitle
            color: view.widget.primaryColor
            font.pixelSize: 17
            font.weight: Font.DemiBold
            wrapMode: view.widget.hasWord ? Text.NoWrap : Text.Wrap
            maximumLineCount: view.widget.hasWord ? 1 : 2
            fontSizeMode: Text.Fit
            minimumPixelSize: view.widget.hasWord ? 17 * 0.7 : 17 * 0.8
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            visible: view.widget.hasWord ? view.widget.transcription !== "" : true
            text: view.widget.hasWord ? view.widget.transcription : view.widget.emptyHint
            color: view.widget.secondaryColor
            font.pixelSize: 12
            wrapMode: view.widget.hasWord ? Text.NoWrap : Text.Wrap
            maximumLineCount: view.widget.hasWord ? 1 : 2
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            visible: view.widget.hasWord
            text: view.widget.translation
            color: view.widget.primaryColor
            font.pixelSize: 15
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    // Inline accessory: one line.
    Text {
        objectName: "inlineText"
        visible: view.widget.family === "inline"
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        text: view.widget.inlineText
        color: view.widget.primaryColor
        font.pixelSize: 15
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
