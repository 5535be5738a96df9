import QtQuick

// One accent colour to choose: a 14 px disc with a fine edge inside an 18 px square, ringed
// while it is the chosen accent. `modelData` is one of the General tab's accentSwatches.
Item {
    id: swatch

    required property var modelData
    property var theme

    signal chosen(string accentId)

    readonly property color foreground: swatch.theme ? swatch.theme.textColor : "black"

    implicitWidth: 18
    implicitHeight: 18
    // A stop of Tab like the other controls of the form; Space chooses the colour.
    activeFocusOnTab: true
    Keys.onSpacePressed: swatch.chosen(swatch.modelData.id)
    Accessible.role: Accessible.Button
    Accessible.name: swatch.modelData.accessibleName
    Accessible.selected: swatch.modelData.selected
    Accessible.onPressAction: swatch.chosen(swatch.modelData.id)
    PlainToolTip {
        visible: hover.hovered
        text: swatch.modelData.label
        delay: 600
    }

    Rectangle {
        anchors.centerIn: parent
        width: 14
        height: 14
        radius: 7
        color: swatch.modelData.color
        border.width: 0.5
        border.color: Qt.rgba(swatch.foreground.r, swatch.foreground.g, swatch.foreground.b, 0.15)
    }

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: "transparent"
        border.width: 1.5
        border.color: swatch.modelData.selected
                      ? Qt.rgba(swatch.foreground.r, swatch.foreground.g, swatch.foreground.b, 0.7)
                      : "transparent"
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 11
        color: "transparent"
        border.width: 2
        border.color: swatch.theme ? swatch.theme.accentColor : "#3584e4"
        visible: swatch.activeFocus
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        onTapped: swatch.chosen(swatch.modelData.id)
    }
}
