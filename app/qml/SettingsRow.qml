import QtQuick
import QtQuick.Layouts

// One row of a settings form: the setting's title (with its info button) on the left, the
// controls given as children on the right.
RowLayout {
    id: row

    property string title
    property string info
    property var theme

    Layout.fillWidth: true
    Layout.minimumHeight: 28
    spacing: 8

    SettingLabel {
        title: row.title
        info: row.info
        theme: row.theme
    }

    Item {
        Layout.fillWidth: true
    }
}
