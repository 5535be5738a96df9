import QtQuick
import QtQuick.Controls.Basic

// One clip of the paste stack: its 1-based place, its title and a button taking it out.
Rectangle {
    id: chip

    required property int index
    required property var clipId
    required property string title

    property var viewModel
    property var theme

    height: 20
    width: content.implicitWidth + 12
    radius: 10
    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1. %2", "place in the paste stack, clip title").arg(chip.index + 1).arg(chip.title)
    color: Qt.rgba(chip.theme.textColor.r, chip.theme.textColor.g, chip.theme.textColor.b, 0.08)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4

        Rectangle {
            width: 14
            height: 14
            radius: 7
            anchors.verticalCenter: parent.verticalCenter
            color: chip.theme.accentColor

            Text {
                anchors.centerIn: parent
                text: chip.index + 1
                textFormat: Text.PlainText
                font.pixelSize: 9
                font.bold: true
                color: "white"
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 96)
            text: chip.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 10
            color: chip.theme.textColor
        }
        ToolButton {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            padding: 0
            text: "\u2715"
            font.pixelSize: 7
            font.bold: true
            background: null
            Accessible.name: qsTr("Take out of the stack")
            onClicked: chip.viewModel.removeFromStack(chip.clipId)
        }
    }
}
