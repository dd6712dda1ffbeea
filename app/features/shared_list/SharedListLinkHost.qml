import QtQuick
import Tavirol

// Opens the preview of a pending shared-list code while the tab shell shows.
Item {
    objectName: "sharedListLinkHost"
    SharedListLinkHostModel {}
}
