import QtQuick
import QtQuick.Controls.Basic

// The gear button and its menu of app commands.
ToolButton {
    id: gear

    property var panel
    property var viewModel
    property var theme

    implicitWidth: 24
    implicitHeight: 24
    text: "\u2699"
    font.pixelSize: 15
    Accessible.name: qsTr("Menu")
    Accessible.description: qsTr("Settings, pausing, clearing the history and quitting")
    onClicked: menu.open()
    contentItem: Text {
        text: gear.text
        textFormat: Text.PlainText
        font: gear.font
        color: gear.theme.secondaryTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: null

    FittedMenu {
        id: menu
        y: gear.height

        MenuItem {
            text: qsTr("Settings…")
            onTriggered: gear.panel.openSettings()
        }
        MenuItem {
            text: gear.panel.pauseLabel
            onTriggered: gear.panel.togglePause()
        }
        MenuItem {
            text: qsTr("Clear History…")
            onTriggered: gear.panel.clearHistory()
        }
        MenuSeparator {}
        MenuItem {
            // A build without an update feed leaves updating to the distribution.
            visible: gear.panel.updatesOffered
            height: visible ? implicitHeight : 0
            text: qsTr("Check for Updates…")
            onTriggered: gear.panel.checkForUpdates()
        }
        MenuItem {
            text: qsTr("Quit Brimwell")
            onTriggered: gear.panel.quit()
        }
    }
}
