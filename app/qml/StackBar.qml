pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The paste stack: one numbered chip per clip in paste order, "Paste All" and clear.
Rectangle {
    id: bar

    property var viewModel
    property var theme

    implicitHeight: 34
    color: Qt.rgba(bar.theme.textColor.r, bar.theme.textColor.g, bar.theme.textColor.b, 0.05)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 8

        Text {
            text: "\u29c9"
            Accessible.ignored: true
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: bar.theme.secondaryTextColor
        }
        Text {
            text: qsTr("Stack")
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.bold: true
            color: bar.theme.secondaryTextColor
        }
        ListView {
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            Layout.rightMargin: 6
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            model: bar.viewModel.stackItems
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Paste stack")
            delegate: StackChip {
                viewModel: bar.viewModel
                theme: bar.theme
            }
        }
        Button {
            id: pasteAll

            text: qsTr("Paste All")
            font.pixelSize: 11
            font.bold: true
            implicitHeight: 22
            Accessible.description: qsTr("Paste every clip in the stack, in order (Shift+Return)")
            PlainToolTip {
                visible: pasteAll.hovered
                text: qsTr("Paste every clip in the stack, in order (Shift+Return)")
            }
            onClicked: bar.viewModel.pasteStack(false)
        }
        ToolButton {
            id: clearStack

            text: "\u2715"
            font.pixelSize: 13
            implicitWidth: 22
            implicitHeight: 22
            Accessible.name: qsTr("Clear the paste stack")
            PlainToolTip {
                visible: clearStack.hovered
                text: qsTr("Clear the paste stack")
            }
            onClicked: bar.viewModel.clearStack()
        }
    }
}
