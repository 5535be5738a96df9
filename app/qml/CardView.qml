import QtQuick

// One clip as a card on the shelf. The shelf creates one per row of the view model's
// `items`; the model's roles arrive as required properties.
Item {
    id: card

    required property int index
    required property var clipId
    required property string title
    required property string kind

    width: 200
    height: 150

    Text {
        anchors.fill: parent
        text: card.title
        elide: Text.ElideRight
    }
}
