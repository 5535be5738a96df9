import QtQuick

// A soft shadow under a rounded shape: layered translucent rounded rectangles, wider and
// fainter outward, `blur` pixels deep, moved down by `offsetY`. Needs no effect module.
Item {
    id: shadow

    property real cornerRadius: 14
    property real blur: 5
    property real offsetY: 2
    property real strength: 0.10
    readonly property int layers: 4

    Repeater {
        model: shadow.layers

        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / shadow.layers

            x: -spread / 2
            y: shadow.offsetY - spread / 2 + shadow.blur / 4
            width: shadow.width + spread
            height: shadow.height + spread
            radius: shadow.cornerRadius + spread / 2
            color: "black"
            opacity: shadow.strength * 2 / (shadow.layers + 1)
        }
    }
}
