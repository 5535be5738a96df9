import QtQuick

// The preview of a clip of no common kind: its thumbnail with the format tag, else its text,
// else the source app's icon above the title.
Item {
    id: body

    property string thumbnailSource
    property string bodyText
    property bool code
    property bool link
    property string tag
    property string title
    property string appIconSource
    property color primaryColor
    property color secondaryColor

    Image {
        anchors.fill: parent
        anchors.margins: 8
        visible: body.thumbnailSource.length > 0
        source: body.thumbnailSource
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    CardTag {
        visible: body.thumbnailSource.length > 0 && body.tag.length > 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        text: body.tag
        primaryColor: body.primaryColor
        secondaryColor: body.secondaryColor
    }

    CardTextBody {
        anchors.fill: parent
        visible: body.thumbnailSource.length === 0 && body.bodyText.length > 0
        text: body.bodyText
        code: body.code
        link: body.link
        tag: body.tag
        primaryColor: body.primaryColor
        secondaryColor: body.secondaryColor
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 24
        visible: body.thumbnailSource.length === 0 && body.bodyText.length === 0
        spacing: 8

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            sourceSize.width: 48
            sourceSize.height: 48
            source: body.appIconSource
            fillMode: Image.PreserveAspectFit
        }

        Text {
            width: parent.width
            text: body.title
            textFormat: Text.PlainText
            color: body.primaryColor
            font.pixelSize: 12
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
