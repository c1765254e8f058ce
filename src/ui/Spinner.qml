import QtQuick

// A small indeterminate progress spinner: a ring with a gap, turning.
Item {
    id: spinner
    property color color: "white"
    implicitWidth: 14
    implicitHeight: 14

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = spinner.color
            ctx.lineWidth = 2
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 1.5, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            running: spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
