pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Fusion

// The settings window: a bar of four tabs above the chosen tab's form. Its size is the
// controller's: the view reports the shown tab's height in `contentHeight`, and the
// controller resizes the window to it.
ApplicationWindow {
    id: window

    required property var controller
    required property var general
    required property var history
    required property var sync
    required property var privacy
    required property var theme

    readonly property var pages: [generalTab, historyTab, syncTab, privacyTab]
    readonly property real contentHeight: tabBar.height
                                          + window.pages[window.controller.currentTab].implicitHeight

    title: qsTr("Brimwell Settings")
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: 500
    height: 400
    visible: false
    color: window.theme.windowColor
    palette.window: window.theme.windowColor
    palette.windowText: window.theme.textColor
    palette.base: window.theme.cardColor
    palette.text: window.theme.textColor
    palette.button: window.theme.cardColor
    palette.buttonText: window.theme.textColor
    palette.highlight: window.theme.accentColor
    palette.mid: window.theme.separatorColor
    palette.dark: window.theme.secondaryTextColor
    palette.toolTipBase: window.theme.cardColor
    palette.toolTipText: window.theme.textColor

    onContentHeightChanged: window.controller.fitContent(500, window.contentHeight)

    TabBar {
        id: tabBar

        width: parent.width
        Accessible.name: qsTr("Settings sections")
        currentIndex: window.controller.currentTab
        onCurrentIndexChanged: window.controller.currentTab = tabBar.currentIndex

        Repeater {
            model: window.controller.tabs

            TabButton {
                id: tabButton

                required property var modelData

                text: tabButton.modelData.title
                icon.source: tabButton.modelData.icon
                icon.width: 18
                icon.height: 18
                Accessible.name: tabButton.modelData.title
            }
        }
    }

    Item {
        id: pagesArea

        anchors.top: tabBar.bottom
        width: parent.width
        height: parent.height - tabBar.height

        SettingsGeneralTab {
            id: generalTab

            width: parent.width
            visible: window.controller.currentTab === 0
            general: window.general
            theme: window.theme
        }

        SettingsHistoryTab {
            id: historyTab

            width: parent.width
            visible: window.controller.currentTab === 1
            history: window.history
            theme: window.theme
        }

        SettingsSyncTab {
            id: syncTab

            width: parent.width
            visible: window.controller.currentTab === 2
            sync: window.sync
            theme: window.theme
        }

        SettingsPrivacyTab {
            id: privacyTab

            width: parent.width
            visible: window.controller.currentTab === 3
            privacy: window.privacy
            theme: window.theme
        }
    }
}
