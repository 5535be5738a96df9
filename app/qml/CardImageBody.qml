import QtQuick

// The preview of an image clip: its thumbnail filling the area with the recognised-text
// badge, or a placeholder with the image's description.
Item {
    id: body

    property string thumbnailSource
    property string subtitle
    property bool hasRecognizedText
    property color secondaryColor

    CardThumbnail {
        id: thumbnail

        anchors.fill: parent
        visible: body.thumbnailSource.length > 0
        source: body.thumbnailSource
    }

    CardPlaceholder {
        anchors.centerIn: parent
        visible: body.thumbnailSource.length === 0
        symbol: "photo"
        text: body.subtitle
        secondaryColor: body.secondaryColor
    }

    CardOcrBadge {
        objectName: "ocrBadge"
        visible: body.thumbnailSource.length > 0 && body.hasRecognizedText
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
    }
}
