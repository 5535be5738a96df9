import QtQuick

// A symbol above an optional line of text, both in the secondary colour, for a clip with
// nothing better to show.
Column {
    id: placeholder

    property string symbol
    property string text
    property color secondaryColor

    spacing: 6

    CardSymbol {
        anchors.horizontalCenter: parent.horizontalCenter
        name: placeholder.symbol
        color: placeholder.secondaryColor
        size: 28
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, placeholder.parent ? placeholder.parent.width - 24 : 176)
        visible: placeholder.text.length > 0
        text: placeholder.text
        textFormat: Text.PlainText
        color: placeholder.secondaryColor
        font.pixelSize: 11
        elide: Text.ElideMiddle
        horizontalAlignment: Text.AlignHCenter
    }
}
