import QtQuick

// A copied file the preview cannot draw: its icon, name and size, centred.
Item {
    id: info

    property string iconSource
    property string fileName
    property string fileDetail
    property color textColor
    property color secondaryTextColor

    Column {
        anchors.centerIn: parent
        width: info.width - 32
        spacing: 8

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 128
            height: 128
            source: info.iconSource
            cache: false
            fillMode: Image.PreserveAspectFit
        }

        Text {
            width: parent.width
            text: info.fileName
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            font.bold: true
            color: info.textColor
        }

        Text {
            width: parent.width
            text: info.fileDetail
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: info.secondaryTextColor
        }
    }
}
