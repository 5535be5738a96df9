pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts

// The Privacy tab: concealed copies and the apps whose copies are never saved. `privacy`
// is the tab's C++ state.
Item {
    id: tab

    property var privacy
    property var theme
    property var runningApps: []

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
                title: qsTr("Ignore passwords and other private data")
                info: qsTr("Password managers mark what they copy as concealed. Brimwell never saves those copies.")
                theme: tab.theme

                Switch {
                    checked: tab.privacy.ignoreConcealed
                    Accessible.name: qsTr("Ignore passwords and other private data")
                    onToggled: tab.privacy.ignoreConcealed = checked
                }
            }
        }

        SettingsSection {
            header: qsTr("Ignored apps")
            headerInfo: qsTr("Copies made while one of these apps is in front are never saved.")
            theme: tab.theme

            Text {
                Layout.fillWidth: true
                visible: !tab.privacy.frontAppKnown
                text: qsTr("This desktop does not tell Brimwell which app is in front, so ignored apps cannot be recognised here.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: tab.theme.secondaryTextColor
                font.pixelSize: 12
            }

            Repeater {
                model: tab.privacy.excludedApps

                SettingsExcludedAppRow {
                    theme: tab.theme
                    onRemoveRequested: bundleId => tab.privacy.remove(bundleId)
                }
            }

            Button {
                id: addButton

                text: qsTr("Add app")
                onClicked: {
                    tab.runningApps = tab.privacy.runningApps();
                    addMenu.open();
                }

                Popup {
                    id: addMenu

                    y: addButton.height
                    padding: 4

                    Column {
                        Repeater {
                            model: tab.runningApps

                            ItemDelegate {
                                id: runningItem

                                required property var modelData

                                width: Math.max(implicitWidth, 220)
                                text: runningItem.modelData.name
                                contentItem: Text {
                                    text: runningItem.text
                                    textFormat: Text.PlainText
                                    font: runningItem.font
                                    color: runningItem.palette.text
                                    elide: Text.ElideRight
                                    verticalAlignment: Text.AlignVCenter
                                }
                                onClicked: {
                                    tab.privacy.add(runningItem.modelData.appId);
                                    addMenu.close();
                                }
                            }
                        }

                        MenuSeparator {
                            visible: tab.runningApps.length > 0
                            width: 220
                        }

                        ItemDelegate {
                            width: Math.max(implicitWidth, 220)
                            text: qsTr("Choose another app…")
                            onClicked: {
                                addMenu.close();
                                chooser.show();
                            }
                        }
                    }
                }
            }
        }
    }

    SettingsAppChooser {
        id: chooser

        privacy: tab.privacy
        theme: tab.theme
    }
}
