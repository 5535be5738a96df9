import QtQuick

// One clip as a card on the shelf. The shelf creates one per row of the view model's
// `items`; the model's roles arrive as required properties, and the shelf sets
// `viewModel`, `theme` and `reduceMotion`.
Item {
    id: card

    required property int index
    required property var clipId
    required property string title
    required property string kind

    property QtObject viewModel
    property QtObject theme
    property bool reduceMotion

    width: 200
    height: 150

    Text {
        anchors.fill: parent
        text: card.title
        elide: Text.ElideRight
    }
}
