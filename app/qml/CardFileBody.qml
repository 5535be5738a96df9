import QtQuick

// The preview of copied files: their icon (fanned out up to three deep for several files),
// the title and the subtitle.
Item {
    id: body

    property string thumbnailSource
    property string title
    property string subtitle
    property int fileCount
    property color primaryColor
    property color secondaryColor
    readonly property int iconCount: fileCount >= 2 ? Math.min(fileCount, 3) : 1

    Column {
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 6

        Item {
            objectName: "fileIcons"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 64

            Repeater {
                model: body.iconCount

                CardFileIcon {
                    required property int index

                    x: 4 + (body.iconCount > 1 ? 6 * index - 6 : 0)
                    y: body.iconCount > 1 ? 3 - 3 * index : 0
                    opacity: index === body.iconCount - 1 ? 1.0 : 0.6
                    thumbnailSource: body.thumbnailSource
                    secondaryColor: body.secondaryColor
                }
            }
        }

        Text {
            width: parent.width
            text: body.title
            textFormat: Text.PlainText
            color: body.primaryColor
            font.pixelSize: 12
            font.weight: Font.Medium
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignHCenter
        }

        Text {
            width: parent.width
            visible: body.subtitle.length > 0
            text: body.subtitle
            textFormat: Text.PlainText
            color: body.secondaryColor
            font.pixelSize: 11
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
