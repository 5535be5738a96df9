import QtQuick
import QtQuick.Controls.Fusion

// A small "i" that tells more about a setting: its tooltip is the text, and a click opens
// a popover with the same text above it; a second click (or Escape) closes it.
AbstractButton {
    id: button

    property string info
    property var theme
    // Whether the popover is open.
    property bool shown: false

    implicitWidth: 16
    implicitHeight: 16
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("More about this setting")
    Accessible.description: button.info
    PlainToolTip {
        visible: button.hovered && !button.shown
        text: button.info
        delay: 600
    }

    contentItem: Image {
        source: "image://settingsicon/symbol/dialog-information"
        sourceSize.width: 16
        sourceSize.height: 16
        opacity: 0.7
    }

    onClicked: button.shown = !button.shown
    onShownChanged: button.shown ? popover.open() : popover.close()

    Popup {
        id: popover

        width: 260
        x: (button.width - popover.width) / 2
        y: -popover.height - 6
        padding: 14
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: button.shown = false

        background: Rectangle {
            radius: 8
            color: button.theme ? button.theme.cardColor : "white"
            border.color: button.theme ? button.theme.separatorColor : "#d1d1d6"
        }

        contentItem: Text {
            text: button.info
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
            color: button.theme ? button.theme.textColor : "black"
            font.pixelSize: 12
        }
    }
}
