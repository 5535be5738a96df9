import QtQuick
import QtQuick.Layouts

// A group of rows in a settings form: an optional header (with its own info button) above a
// rounded box that holds the rows given as children, one under the other.
ColumnLayout {
    id: section

    property string header
    property string headerInfo
    property var theme
    default property alias rows: box.data

    Layout.fillWidth: true
    spacing: 6

    SettingLabel {
        visible: section.header.length > 0
        Layout.leftMargin: 4
        title: section.header
        info: section.headerInfo
        theme: section.theme
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 20
        radius: 8
        color: section.theme ? section.theme.cardColor : "white"
        border.color: section.theme ? section.theme.separatorColor : "#d1d1d6"

        ColumnLayout {
            id: box

            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8
        }
    }
}
