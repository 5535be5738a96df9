import QtQuick

// A small magnifying glass drawn from shapes, so it needs no icon theme.
Item {
    id: icon

    property color color: "gray"
    property real size: 12

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        width: icon.size * 0.7
        height: width
        radius: width / 2
        color: "transparent"
        border.width: Math.max(1, icon.size / 8)
        border.color: icon.color
    }
    Rectangle {
        x: icon.size * 0.55
        y: icon.size * 0.72
        width: icon.size * 0.45
        height: Math.max(1.5, icon.size / 7)
        radius: height / 2
        rotation: 45
        transformOrigin: Item.Left
        color: icon.color
    }
}
