import QtQuick
import Tavirol

// The notes above a deck opened from a link, 12 apart: no full account, another course. Kept
// out of the deck sheet's file, whose bound components a Loader (the notes' icon slot) could
// not create.
Column {
    id: notes
    property bool noAccount: false
    property string mismatchPair: ""
    visible: notes.noAccount || notes.mismatchPair !== ""
    spacing: 12
    PublicDeckViewNoUserAccount {
        visible: notes.noAccount
        width: parent.width
    }
    PublicDeckViewMismatchCourse {
        visible: notes.mismatchPair !== ""
        width: parent.width
        pair: notes.mismatchPair
    }
}
