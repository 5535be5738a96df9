import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts

// One ignored app: its icon, its name, "Not installed" when no desktop entry is found, and
// a button that stops ignoring it. The roles come from the excluded-apps list.
RowLayout {
    id: row

    required property string bundleId
    required property string name
    required property bool installed
    required property string iconSource
    property var theme

    signal removeRequested(string bundleId)

    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.ListItem
    Accessible.name: row.installed ? row.name : qsTr("%1, not installed").arg(row.name)

    HoverHandler {
        id: hover
    }

    PlainToolTip {
        visible: hover.hovered
        text: row.bundleId
        delay: 800
    }

    Image {
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
        source: row.iconSource
        sourceSize.width: 20
        sourceSize.height: 20
    }

    Text {
        text: row.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Layout.maximumWidth: 250
        color: row.theme ? row.theme.textColor : "black"
        font.pixelSize: 13
    }

    Text {
        visible: !row.installed
        text: qsTr("Not installed")
        textFormat: Text.PlainText
        color: row.theme ? Qt.rgba(row.theme.secondaryTextColor.r, row.theme.secondaryTextColor.g,
                                   row.theme.secondaryTextColor.b, 0.7) : "gray"
        font.pixelSize: 12
    }

    Item {
        Layout.fillWidth: true
    }

    AbstractButton {
        id: removeButton

        implicitWidth: 16
        implicitHeight: 16
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Stop ignoring this app")
        PlainToolTip {
            visible: removeButton.hovered
            text: qsTr("Stop ignoring this app")
        }
        contentItem: Image {
            source: "image://settingsicon/symbol/list-remove"
            sourceSize.width: 16
            sourceSize.height: 16
            opacity: 0.7
        }
        onClicked: row.removeRequested(row.bundleId)
    }
}
