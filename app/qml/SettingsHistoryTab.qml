import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts

// The History tab: how many clips to keep and for how long, what is kept over a restart,
// text in images, and clearing. `history` is the tab's C++ state.
Item {
    id: tab

    property var history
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
                title: qsTr("Keep up to")
                info: qsTr("Once the history is full, the oldest clips are removed to make room. Pinned clips are never removed.")
                theme: tab.theme

                SettingsPicker {
                    objectName: "historyLimitPicker"
                    model: tab.history.historyLimitOptions
                    selectedIndex: tab.history.historyLimitIndex
                    Accessible.name: qsTr("Keep up to")
                    onPicked: value => tab.history.historyLimit = value
                }
            }

            SettingsRow {
                title: qsTr("Remove clips older than")
                info: qsTr("Clips older than this are removed automatically. Pinned clips are never removed.")
                theme: tab.theme

                SettingsPicker {
                    model: tab.history.retentionDaysOptions
                    selectedIndex: tab.history.retentionDaysIndex
                    Accessible.name: qsTr("Remove clips older than")
                    onPicked: value => tab.history.retentionDays = value
                }
            }

            SettingsRow {
                title: qsTr("Skip copies larger than")
                info: qsTr("Very large copies are not saved, which keeps the history quick. Screenshots are usually well under 10 MB.")
                theme: tab.theme

                SettingsPicker {
                    model: tab.history.maxItemMegabytesOptions
                    selectedIndex: tab.history.maxItemMegabytesIndex
                    Accessible.name: qsTr("Skip copies larger than")
                    onPicked: value => tab.history.maxItemMegabytes = value
                }
            }
        }

        SettingsSection {
            theme: tab.theme

            SettingsRow {
                title: qsTr("Keep history after restart")
                info: qsTr("Your history is saved on this computer and comes back after you quit or restart. Turn this off to start with an empty history each time Brimwell opens. Pinned clips are always kept.")
                theme: tab.theme

                Switch {
                    checked: tab.history.persistHistory
                    Accessible.name: qsTr("Keep history after restart")
                    onToggled: tab.history.persistHistory = checked
                }
            }

            SettingsRow {
                title: qsTr("Search text inside images")
                info: qsTr("Reads the text in copied images, on this computer, so a search can find a screenshot by its words. Nothing is uploaded.")
                theme: tab.theme

                Switch {
                    checked: tab.history.ocrImages
                    Accessible.name: qsTr("Search text inside images")
                    onToggled: tab.history.ocrImages = checked
                }
            }

            Text {
                Layout.fillWidth: true
                visible: tab.history.ocrUnavailable !== ""
                text: tab.history.ocrUnavailable
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: tab.theme.secondaryTextColor
                font.pixelSize: 12
            }
        }

        SettingsSection {
            theme: tab.theme

            SettingsRow {
                title: qsTr("Clear history")
                info: qsTr("Deletes saved clips. You can choose whether to keep pinned clips.")
                theme: tab.theme

                Button {
                    text: qsTr("Clear history…")
                    onClicked: tab.history.clearHistory()
                }
            }
        }
    }
}
