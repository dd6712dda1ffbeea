import QtQuick
import QtQuick.Controls.Basic

// A text area that holds at most `maxLength` characters. What goes past the cap is dropped
// where it was entered: keys typed at the cap are ignored, pasted text is cut at the cap,
// and the cursor stays where the typing was.
TextArea {
    id: area
    property int maxLength: -1   // no cap when negative

    onTextChanged: {
        if (area.maxLength < 0 || area.length <= area.maxLength) return
        const excess = area.length - area.maxLength
        const end = area.cursorPosition
        if (end >= excess)
            area.remove(end - excess, end)
        else
            area.remove(area.maxLength, area.length)
    }
}
