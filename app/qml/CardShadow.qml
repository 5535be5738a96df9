import QtQuick

// A soft shadow under a rounded shape: layered translucent rounded rectangles, wider and
// fainter outward, `blur` pixels deep, moved down by `offsetY`. Needs no effect module.
Item {
    id: shadow

    property real cornerRadius: 14
    property real blur: 5
    property real offsetY: 2
    // The darkness at the shape's edge, as the opacity of black.
    property real strength: 0.10

    Accessible.ignored: true

    Item {
        y: shadow.offsetY
        width: shadow.width
        height: shadow.height

        CardShadowLayer {
            spread: shadow.blur * 2
            cornerRadius: shadow.cornerRadius
            opacity: shadow.strength * 0.25
        }
        CardShadowLayer {
            spread: shadow.blur * 1.3
            cornerRadius: shadow.cornerRadius
            opacity: shadow.strength * 0.35
        }
        CardShadowLayer {
            spread: shadow.blur * 0.7
            cornerRadius: shadow.cornerRadius
            opacity: shadow.strength * 0.5
        }
        CardShadowLayer {
            spread: 0
            cornerRadius: shadow.cornerRadius
            opacity: shadow.strength * 0.6
        }
    }
}
