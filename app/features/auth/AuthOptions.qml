pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The sign-in options, one row each in the fixed order (e-mail, Apple, Google), 20 apart.
// A tap on a row runs its action: the e-mail row opens `emailAction`, the others ask for
// the provider request.
Column {
    id: options
    objectName: "authOptions"
    property bool compact: false
    signal emailChosen()
    signal appleChosen()
    signal googleChosen()
    spacing: 20

    Repeater {
        model: AuthKit.optionRows
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "authOption_" + row.modelData.option
            width: options.width
            height: content.implicitHeight + 32
            radius: 16
            color: row.modelData.background === "black" ? "black"
                 : row.modelData.background === "surfaceHighest" ? Theme.colors.surfaceContainerHighest
                 : Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.08)
            readonly property color foreground: row.modelData.foreground === "onSurface" ? Theme.colors.onSurface
                                                                                          : Theme.colors.onPrimary
            Row {
                id: content
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16
                Image {
                    visible: row.modelData.icon.length > 0
                    width: 28
                    height: 28
                    sourceSize { width: 56; height: 56 }
                    source: row.modelData.icon.length > 0 ? Assets.icon(row.modelData.icon) : ""
                }
                Text {
                    // The built-in e-mail glyph.
                    visible: row.modelData.icon.length === 0
                    width: 28
                    height: 28
                    text: "\u2709"
                    font.pixelSize: 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: row.foreground
                }
                Text {
                    objectName: "authOptionText_" + row.modelData.option
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.tArgs("signup.continueWith",
                                     [row.modelData.serviceIsKey ? I18n.t(row.modelData.service) : row.modelData.service])
                    font: options.compact ? Theme.texts.titleSmall.font : Theme.texts.titleMedium.font
                    color: row.foreground
                }
            }
            TapHandler {
                onTapped: {
                    if (row.modelData.option === "email")
                        options.emailChosen();
                    else if (row.modelData.option === "apple")
                        options.appleChosen();
                    else
                        options.googleChosen();
                }
            }
        }
    }
}
