import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic

// The preview of one clip: the picture, text or file the controller prepared, and a bar
// with the button that opens it in the desktop's app. The controller (QuickLookController)
// owns the window, its keys and its visibility; `theme` gives the colours.
Window {
    id: window

    required property var controller
    required property var theme

    title: window.controller.title
    flags: Qt.Window | Qt.WindowStaysOnTopHint
    width: window.controller.windowSize.width
    height: window.controller.windowSize.height
    minimumWidth: 240
    minimumHeight: 160
    color: window.theme.windowColor

    Item {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        clip: true

        PreviewPicture {
            anchors.fill: parent
            visible: window.controller.mode === "image"
            source: visible ? window.controller.pictureSource : ""
            pictureSize: window.controller.pictureSize
            scrolls: window.controller.isDocument
        }

        PreviewText {
            anchors.fill: parent
            visible: window.controller.mode === "text"
            text: visible ? window.controller.text : ""
            textColor: window.theme.textColor
        }

        PreviewFileInfo {
            anchors.fill: parent
            visible: window.controller.mode === "file"
            iconSource: visible ? window.controller.pictureSource : ""
            fileName: window.controller.fileName
            fileDetail: window.controller.fileDetail
            textColor: window.theme.textColor
            secondaryTextColor: window.theme.secondaryTextColor
        }
    }

    Rectangle {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 48
        color: window.theme.windowColor

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: window.theme.separatorColor
        }

        Button {
            id: openButton

            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: window.controller.openLabel
            focusPolicy: Qt.NoFocus
            onClicked: window.controller.openInDefaultApp()

            contentItem: Text {
                text: openButton.text
                textFormat: Text.PlainText
                font: openButton.font
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                implicitWidth: 100
                implicitHeight: 30
                radius: 6
                color: openButton.down ? Qt.darker(window.theme.accentColor, 1.2)
                                       : window.theme.accentColor
            }
        }
    }
}
