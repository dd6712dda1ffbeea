import QtQuick
import Tavirol

// The remembered and time cards of the last 7 days side by side, of equal width and
// height, 12 apart.
Row {
    id: pair
    property HomeStatisticsModel model
    readonly property real cardWidth: (pair.width - 12) / 2
    readonly property real cardHeight: Math.max(remembered.naturalHeight, time.naturalHeight)
    spacing: 12
    StatsRememberedCard {
        id: remembered
        width: pair.cardWidth
        height: pair.cardHeight
        model: pair.model
    }
    StatsTimeCard {
        id: time
        width: pair.cardWidth
        height: pair.cardHeight
        model: pair.model
    }
}
