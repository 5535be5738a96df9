import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts

// The Sync tab: the switch, the shared folder and the status of the last pass. `sync` is
// the tab's C++ state.
Item {
    id: tab

    property var sync
    property var theme

    implicitWidth: 500
    implicitHeight: form.implicitHeight + 40

    ColumnLayout {
        id: form

        x: 20
        y: 20
        width: tab.width - 40
        spacing: 16

        SettingsSection {
            theme: tab.theme

            SettingsRow {
                title: qsTr("Sync text clips between your computers")
                info: qsTr("Keeps text, rich text and links in step on every computer that syncs the chosen folder, such as a Syncthing, Nextcloud or Dropbox folder. Images and files stay on each computer, and Brimwell itself sends nothing to a server.")
                theme: tab.theme

                Switch {
                    checked: tab.sync.enabled
                    Accessible.name: qsTr("Sync text clips between your computers")
                    onToggled: tab.sync.enabled = checked
                }
            }

            SettingsRow {
                visible: tab.sync.enabled
                title: qsTr("Folder")
                theme: tab.theme

                Text {
                    Layout.maximumWidth: 220
                    text: tab.sync.folderDisplay
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: tab.theme.secondaryTextColor
                    font.pixelSize: 12
                }

                Button {
                    text: tab.sync.folderButtonText
                    onClicked: tab.sync.chooseFolder()
                }
            }

            SettingsRow {
                visible: tab.sync.enabled
                title: qsTr("Status")
                theme: tab.theme

                Image {
                    source: "image://settingsicon/symbol/" + tab.sync.statusIcon
                    sourceSize.width: 14
                    sourceSize.height: 14
                }

                Text {
                    Layout.maximumWidth: 260
                    text: tab.sync.statusText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: tab.theme.secondaryTextColor
                    font.pixelSize: 12
                }
            }
        }
    }
}
