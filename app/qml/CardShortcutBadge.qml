import QtQuick

// The Ctrl-digit key that pastes this card, on a capsule in the accent colour; it fades in
// and out with `shown`.
Rectangle {
    id: badge

    property string text
    property bool shown
    property bool reduceMotion

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    opacity: shown && text.length > 0 ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        enabled: !badge.reduceMotion
        NumberAnimation {
            duration: 150
            easing.type: Easing.InOutQuad
        }
    }

    Text {
        id: label

        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
