import QtQuick
import QtQuick.Layouts

// A setting's title; with `info`, followed by a button that tells more about the setting.
RowLayout {
    id: label

    property string title
    property string info
    property var theme

    spacing: 5

    Text {
        Layout.alignment: Qt.AlignVCenter
        text: label.title
        textFormat: Text.PlainText
        color: label.theme ? label.theme.textColor : "black"
        font.pixelSize: 13
    }

    InfoButton {
        Layout.alignment: Qt.AlignVCenter
        visible: label.info.length > 0
        info: label.info
        theme: label.theme
        Accessible.name: qsTr("More about %1").arg(label.title)
    }
}
