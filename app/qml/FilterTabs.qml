pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic

// The Recent/Pinned tabs, one per filter in the view model's order.
Row {
    id: tabs

    property var viewModel
    property var theme

    width: 150
    height: 24
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Show")

    Repeater {
        model: tabs.viewModel.filterLabels

        TabButton {
            id: tab

            required property int index
            required property string modelData

            width: tabs.width / 2
            height: tabs.height
            checkable: true
            checked: tabs.viewModel.filter === tab.index
            text: tab.modelData
            font.pixelSize: 12
            Accessible.name: tab.modelData
            onClicked: tabs.viewModel.filter = tab.index
            contentItem: Text {
                text: tab.text
                textFormat: Text.PlainText
                font: tab.font
                color: tab.checked ? "white" : tabs.theme.textColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 6
                color: tab.checked ? tabs.theme.accentColor
                                   : Qt.rgba(tabs.theme.textColor.r, tabs.theme.textColor.g,
                                             tabs.theme.textColor.b, 0.07)
            }
        }
    }
}
