import QtQuick

// One ring of a soft shadow: a translucent rounded rectangle `spread` pixels larger than
// the shape it lies under.
Rectangle {
    property real spread
    property real cornerRadius: 14

    x: -spread / 2
    y: -spread / 2
    width: parent ? parent.width + spread : 0
    height: parent ? parent.height + spread : 0
    radius: cornerRadius + spread / 2
    color: "black"
}
