import QtQuick

// A symbol of the app ("photo", "doc", "pin.fill", "text.viewfinder") in one colour, `size`
// pixels square.
Image {
    id: symbol

    property string name
    property color color: "black"
    property int size: 16

    width: size
    height: size
    Accessible.ignored: true
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    source: name.length > 0 ? "image://symbol/" + name + "/" + hex(color) : ""

    // The colour as the symbol provider reads it: RRGGBB, or AARRGGBB when translucent.
    function hex(value: color): string {
        return String(value).substring(1);
    }
}
