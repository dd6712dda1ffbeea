import QtQuick

// Keeps a sheet above the on-screen keyboard: its content with space below it as tall as
// the part of the window the keyboard covers.
Item {
    id: dodge
    objectName: "dodgeKeyboard"
    default property alias content: inner.data
    // the platform's input method (typed loosely: its keyboard rectangle is not declared to tools)
    readonly property var inputMethod: Qt.inputMethod
    // the keyboard's height (a host that knows it better may set it)
    property real keyboardHeight: inputMethod ? inputMethod.keyboardRectangle.height : 0
    implicitWidth: inner.childrenRect.width
    implicitHeight: inner.childrenRect.height + keyboardHeight

    Item {
        id: inner
        width: dodge.width
        height: dodge.height - dodge.keyboardHeight
    }
}
