import QtQuick

// A four-pointed star with concave sides, drawn in a 24-unit box scaled to its size.
Canvas {
    id: sparkle
    property real size: 18
    width: size
    height: size
    Accessible.ignored: true
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.scale(width / 24, height / 24)
        ctx.fillStyle = "#7CC7EE"
        ctx.beginPath()
        ctx.moveTo(12, 0)
        ctx.bezierCurveTo(13, 7, 17, 11, 24, 12)
        ctx.bezierCurveTo(17, 13, 13, 17, 12, 24)
        ctx.bezierCurveTo(11, 17, 7, 13, 0, 12)
        ctx.bezierCurveTo(7, 11, 11, 7, 12, 0)
        ctx.fill()
    }
}
