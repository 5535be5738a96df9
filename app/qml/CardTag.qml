import QtQuick

// A short label on a capsule, such as the format of a rich-text clip.
Rectangle {
    id: tag

    property string text
    property color primaryColor
    property color secondaryColor

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Qt.rgba(primaryColor.r, primaryColor.g, primaryColor.b, 0.08)

    Text {
        id: label

        anchors.centerIn: parent
        text: tag.text
        textFormat: Text.PlainText
        color: tag.secondaryColor
        font.pixelSize: 9
        font.weight: Font.DemiBold
    }
}
