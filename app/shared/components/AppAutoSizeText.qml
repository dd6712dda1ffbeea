import QtQuick
import Tavirol

// One line of text that shrinks its font by whole pixels down to 12 to fit its width; a
// blank text shows "-". When even 12 does not fit, the text shows at its own size, cut.
Text {
    id: label
    objectName: "appAutoSizeText"
    property string source
    readonly property int fittedPixelSize: Kit.autoSizePixelSize(shownText, baseFont, width, 12)
    readonly property string shownText: Kit.autoSizeShown(source)
    property font baseFont: Theme.texts.bodyLarge.font
    text: shownText
    maximumLineCount: 1
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignLeft
    color: Theme.colors.onSurface
    font.family: baseFont.family
    font.weight: baseFont.weight
    font.pixelSize: fittedPixelSize > 0 ? fittedPixelSize : baseFont.pixelSize
}
