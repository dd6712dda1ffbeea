pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The version line (several quick taps open the feedback form) and the backend lines.
Column {
    id: section
    objectName: "techInfoSection"
    spacing: 2

    TechInfoModel { id: tech }
    VersionTapDetector { id: taps }

    Text {
        objectName: "profile.button.version"
        width: section.width
        text: tech.versionText
        font: Theme.texts.labelMedium.font
        color: Theme.withOpacity(Theme.colors.onSurface, 0.7)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        Accessible.name: tech.versionAccessibleName
        MouseArea {
            anchors.fill: parent
            onClicked: taps.tap()
        }
    }
    Repeater {
        model: tech.apiLines
        delegate: Text {
            id: apiLine
            required property string modelData
            objectName: "apiLine"
            width: section.width
            text: apiLine.modelData
            font: Theme.texts.labelMedium.font
            color: Theme.withOpacity(Theme.colors.onSurface, 0.7)
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
        }
    }
}
