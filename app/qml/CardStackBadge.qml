import QtQuick

// The card's place in the paste stack (`position` from 0; -1 when not stacked), as a number
// in an accent circle that grows from nothing while fading in, and shrinks while fading out.
Rectangle {
    id: badge

    property int position: -1
    property bool reduceMotion
    readonly property bool shown: position >= 0
    // The last number shown, kept while the badge shrinks away.
    property int number: 1

    width: 20
    height: 20
    radius: 10
    border.width: 1.5
    border.color: Qt.rgba(1, 1, 1, 0.75)
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.00001
    visible: opacity > 0
    onPositionChanged: {
        if (position >= 0)
            number = position + 1;
    }
    Component.onCompleted: {
        if (position >= 0)
            number = position + 1;
    }

    Behavior on opacity {
        enabled: !badge.reduceMotion
        NumberAnimation {
            duration: 220
            easing.type: Easing.OutQuad
        }
    }
    Behavior on scale {
        enabled: !badge.reduceMotion
        NumberAnimation {
            duration: 260
            easing.type: Easing.OutBack
            easing.overshoot: 0.8
        }
    }

    Text {
        anchors.centerIn: parent
        text: String(badge.number)
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 11
        font.weight: Font.Bold
    }
}
