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

            // Copy i sits at (6i - 6, 3 - 3i) from the middle; the last copy is opaque.
            CardFileIcon {
                visible: body.iconCount > 0
                x: 4 + (body.iconCount > 1 ? -6 : 0)
                y: body.iconCount > 1 ? 3 : 0
                opacity: body.iconCount === 1 ? 1.0 : 0.6
                thumbnailSource: visible ? body.thumbnailSource : ""
                secondaryColor: body.secondaryColor
            }
            CardFileIcon {
                visible: body.iconCount > 1
                x: 4
                opacity: body.iconCount === 2 ? 1.0 : 0.6
                thumbnailSource: visible ? body.thumbnailSource : ""
                secondaryColor: body.secondaryColor
            }
            CardFileIcon {
                visible: body.iconCount > 2
                x: 10
                y: -3
                opacity: body.iconCount === 3 ? 1.0 : 0.6
                thumbnailSource: visible ? body.thumbnailSource : ""
                secondaryColor: body.secondaryColor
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
