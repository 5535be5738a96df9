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
        id: badge

        objectName: "ocrBadge"
        visible: body.thumbnailSource.length > 0 && body.hasRecognizedText
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
    }

    // The badge's tooltip when the point (x, y) of this body is on the badge, else empty.
    function tipAt(x: real, y: real): string {
        if (!visible || !badge.visible)
            return "";
        const point = badge.mapFromItem(body, x, y);
        return badge.contains(point) ? badge.tip : "";
    }
}
