import QtQuick
import QtQuick.Layouts

// One feature of the welcome card: a symbol on a soft square of the system accent, a title
// and a detail that wraps.
RowLayout {
    id: row

    required property string symbol
    required property string title
    required property string detail
    property color accent
    property color textColor
    property color secondaryColor

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: row.title
    Accessible.description: row.detail

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 26
        implicitHeight: 26
        radius: 7
        color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.12)

        Image {
            Accessible.ignored: true
            anchors.centerIn: parent
            width: 16
            height: 16
            sourceSize.width: 32
            sourceSize.height: 32
            source: "image://welcome/" + row.symbol + "/" + row.accent.toString().substring(1)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            color: row.textColor
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: row.detail
            textFormat: Text.PlainText
            color: row.secondaryColor
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
