import QtQuick
import Tavirol

// The generated-content note with, when the entry can be reported and reports are switched
// on, the link that opens the report sheet.
AiDisclaimer {
    id: note
    objectName: "wordReportDisclaimer"
}
