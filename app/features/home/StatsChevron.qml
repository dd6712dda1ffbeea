import QtQuick
import Tavirol

// The chevron at the right of a tappable card.
Image {
    width: 16
    height: 16
    source: Assets.icon("chevronRight16")
    Accessible.ignored: true
}
