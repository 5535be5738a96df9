pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts

// The General tab: the shortcut, pasting, opening at login, the look, and updates.
// `general` is the tab's C++ state and `theme` the theme controller.
Item {
    id: tab

    property var general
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
                title: qsTr("Open Brimwell")
                info: qsTr("Press this shortcut in any app to open your clipboard history. Click the field and type a new shortcut to change it.")
                theme: tab.theme

                ShortcutRecorder {
                    visible: tab.general.shortcutsGrabbable
                    recorder: tab.general.recorder
                    theme: tab.theme
                }
            }

            Text {
                Layout.fillWidth: true
                visible: tab.general.shortcutsGrabbable && tab.general.recorder.message.length > 0
                text: tab.general.recorder.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                color: "#d70015"
                font.pixelSize: 12
            }

            Text {
                Layout.fillWidth: true
                visible: !tab.general.shortcutsGrabbable
                text: qsTr("This desktop does not let apps set their own shortcut. Bind the command brimwell to a shortcut in your desktop's keyboard settings: it opens the history, and pressing the shortcut again closes it.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: tab.theme.secondaryTextColor
                font.pixelSize: 12
            }

            SettingsRow {
                title: qsTr("Paste into the front app")
                info: qsTr("Choosing a clip pastes it straight into the app you were using. Turn this off to just copy the clip, then paste it yourself with Ctrl+V.")
                theme: tab.theme

                Switch {
                    checked: tab.general.pasteAutomatically
                    Accessible.name: qsTr("Paste into the front app")
                    onToggled: tab.general.pasteAutomatically = checked
                }
            }

            SettingsRow {
                visible: tab.general.accessibilityRowVisible
                title: qsTr("Permission to paste")
                info: qsTr("Some desktops have to allow Brimwell to press the paste keys for you. Until yours does, choosing a clip copies it and you paste with Ctrl+V.")
                theme: tab.theme

                Row {
                    visible: tab.general.accessibilityGranted
                    spacing: 4

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "image://settingsicon/symbol/emblem-default"
                        sourceSize.width: 14
                        sourceSize.height: 14
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Allowed")
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        color: tab.theme.secondaryTextColor
                        font.pixelSize: 12
                    }
                }

                Button {
                    visible: !tab.general.accessibilityGranted
                    text: qsTr("Allow Pasting…")
                    onClicked: tab.general.requestAccessibility()
                }
            }

            SettingsRow {
                title: qsTr("Always paste as plain text")
                info: qsTr("Drops fonts, colours and links when pasting. To do this for one paste only, press Alt+Shift+Return instead of Return.")
                theme: tab.theme

                Switch {
                    checked: tab.general.preferPlainText
                    Accessible.name: qsTr("Always paste as plain text")
                    onToggled: tab.general.preferPlainText = checked
                }
            }

            SettingsRow {
                title: qsTr("Open at login")
                theme: tab.theme

                Switch {
                    enabled: tab.general.loginItemAvailable && (tab.general.openAtLogin || tab.general.loginItemProblem.length === 0)
                    checked: tab.general.openAtLogin
                    Accessible.name: qsTr("Open at login")
                    onToggled: tab.general.openAtLogin = checked
                }
            }

            Text {
                Layout.fillWidth: true
                visible: tab.general.loginItemProblem.length > 0
                text: tab.general.loginItemProblem
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: tab.theme.secondaryTextColor
                font.pixelSize: 12
            }
        }

        SettingsSection {
            header: qsTr("Appearance")
            theme: tab.theme

            SettingsRow {
                title: qsTr("Theme")
                info: qsTr("System follows your desktop's light or dark setting.")
                theme: tab.theme

                Row {
                    spacing: 0

                    Repeater {
                        model: tab.theme.appearanceOptions

                        Button {
                            id: segment

                            required property var modelData

                            text: segment.modelData.label
                            Accessible.name: segment.modelData.label
                            checked: tab.theme.appearanceId === segment.modelData.id
                            onClicked: tab.theme.appearanceId = segment.modelData.id
                        }
                    }
                }
            }

            SettingsRow {
                title: qsTr("Accent colour")
                info: qsTr("Used for the selected clip and highlights. System uses your desktop's accent colour.")
                theme: tab.theme

                AccentSwatches {
                    general: tab.general
                    theme: tab.theme
                }
            }
        }

        SettingsSection {
            visible: tab.general.hasUpdater
            theme: tab.theme

            SettingsRow {
                title: tab.general.updateTitle
                info: qsTr("Brimwell checks for a new version when it opens and once a day, and tells you when one is out; it never installs anything itself. Every announcement is signed, so only genuine Brimwell releases are offered.")
                theme: tab.theme

                Button {
                    text: tab.general.updateButtonText
                    onClicked: tab.general.checkForUpdates()
                }
            }

            SettingsRow {
                title: qsTr("Check for updates automatically")
                info: qsTr("Turn this off to check only when you choose Check for Updates.")
                theme: tab.theme

                Switch {
                    checked: tab.general.automaticChecks
                    Accessible.name: qsTr("Check for updates automatically")
                    onToggled: tab.general.automaticChecks = checked
                }
            }
        }
    }
}
