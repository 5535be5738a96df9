import QtQuick
import QtQuick.Controls.Fusion

// The field that records the shortcut opening the panel. A click (or Space) starts
// recording; the next combination with a key other than a modifier replaces the shortcut,
// Escape cancels, and leaving the field cancels too. `recorder` is the C++ state.
Rectangle {
    id: field

    property var recorder
    property var theme
    readonly property bool recording: field.recorder ? field.recorder.recording : false

    objectName: "shortcutRecorder"
    implicitWidth: 190
    implicitHeight: 26
    radius: 5
    activeFocusOnTab: true
    color: field.theme ? field.theme.windowColor : "white"
    border.width: field.recording ? 2 : 1
    border.color: field.recording ? (field.theme ? field.theme.accentColor : "#3584e4")
                                  : (field.theme ? field.theme.separatorColor : "#d1d1d6")
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Shortcut")
    Accessible.description: caption.text

    Text {
        id: caption

        anchors.left: parent.left
        anchors.right: clearButton.visible ? clearButton.left : parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        font.pixelSize: 12
        color: field.theme ? (field.recording ? field.theme.secondaryTextColor : field.theme.textColor)
                           : "black"
        text: field.recording ? qsTr("Type the new shortcut")
                              : (field.recorder && field.recorder.displayText.length > 0
                                 ? field.recorder.displayText : qsTr("Click to record a shortcut"))
        textFormat: Text.PlainText
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            field.forceActiveFocus(Qt.MouseFocusReason);
            field.recorder.start();
        }
    }

    AbstractButton {
        id: clearButton

        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 14
        implicitHeight: 14
        visible: !field.recording && field.recorder && field.recorder.displayText.length > 0
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Clear the shortcut")
        PlainToolTip {
            visible: clearButton.hovered
            text: qsTr("Clear the shortcut")
        }
        contentItem: Image {
            source: "image://settingsicon/symbol/list-remove"
            sourceSize.width: 14
            sourceSize.height: 14
            opacity: 0.7
        }
        onClicked: field.recorder.clearShortcut()
    }

    Keys.onPressed: event => {
        if (!field.recording) {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return) {
                field.recorder.start();
                event.accepted = true;
            }
            return;
        }
        event.accepted = field.recorder.keyPressed(event.key, event.modifiers);
    }
    Keys.onShortcutOverride: event => {
        event.accepted = field.recording;
    }

    onActiveFocusChanged: {
        if (!field.activeFocus && field.recorder) {
            field.recorder.cancel();
        }
    }
}
