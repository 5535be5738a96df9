pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import QtQuick.Controls.Basic

// The welcome card, a frameless window above other windows that WelcomeController shows
// once. Return runs "Enable auto-paste", Escape "Not now"; the card can be dragged by its
// background. The controller supplies every text and both actions.
Window {
    id: panel

    // WelcomeController.
    required property var controller

    readonly property color textColor: system.windowText
    readonly property color secondaryColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.6)

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: 440
    height: content.implicitHeight + 2 * 28

    SystemPalette {
        id: system
        colorGroup: SystemPalette.Active
    }

    Rectangle {
        id: card

        anchors.fill: parent
        radius: 20
        color: system.window
        border.width: 1
        border.color: Qt.rgba(panel.textColor.r, panel.textColor.g, panel.textColor.b, 0.12)
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: panel.controller.title
        Accessible.description: panel.controller.tagline

        Keys.onReturnPressed: panel.controller.enableAutoPaste()
        Keys.onEnterPressed: panel.controller.enableAutoPaste()
        Keys.onEscapePressed: panel.controller.dismiss()

        // Dragging anywhere on the background moves the window.
        MouseArea {
            anchors.fill: parent
            onPressed: mouse => panel.controller.beginDrag(mapToGlobal(mouse.x, mouse.y))
            onPositionChanged: panel.controller.dragToPointer()
        }

        ColumnLayout {
            id: content

            x: 28
            y: 28
            width: panel.width - 2 * 28
            spacing: 22

            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                Layout.preferredWidth: 84
                Layout.preferredHeight: 84
                visible: panel.controller.appIcon !== ""
                sourceSize.width: 168
                sourceSize.height: 168
                source: panel.controller.appIcon
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: panel.controller.title
                    textFormat: Text.PlainText
                    color: panel.textColor
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: panel.controller.tagline
                    textFormat: Text.PlainText
                    color: panel.secondaryColor
                    font.pixelSize: 13
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 6
                Layout.rightMargin: 6
                spacing: 14

                Repeater {
                    model: panel.controller.rows

                    WelcomeRow {
                        required property var modelData

                        Layout.fillWidth: true
                        symbol: modelData.symbol
                        title: modelData.title
                        detail: modelData.detail
                        accent: system.highlight
                        textColor: panel.textColor
                        secondaryColor: panel.secondaryColor
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10

                Button {
                    id: enable

                    Layout.fillWidth: true
                    text: panel.controller.enableText
                    highlighted: true
                    topPadding: 12
                    bottomPadding: 12
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    Accessible.description: panel.controller.note
                    contentItem: Text {
                        text: enable.text
                        textFormat: Text.PlainText
                        font: enable.font
                        color: system.highlightedText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 8
                        color: enable.down ? Qt.darker(system.highlight, 1.15) : system.highlight
                    }
                    onClicked: panel.controller.enableAutoPaste()
                }
                Text {
                    Layout.fillWidth: true
                    text: panel.controller.note
                    textFormat: Text.PlainText
                    color: panel.secondaryColor
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Button {
                    id: notNow

                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 2
                    text: panel.controller.dismissText
                    flat: true
                    font.pixelSize: 12
                    contentItem: Text {
                        text: notNow.text
                        textFormat: Text.PlainText
                        font: notNow.font
                        color: panel.secondaryColor
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: panel.controller.dismiss()
                }
            }
        }
    }
}
