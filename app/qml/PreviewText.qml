import QtQuick

// Text in the preview, wrapped and scrolled, drawn as plain text (never as markup).
Flickable {
    id: view

    property string text
    property color textColor

    contentWidth: view.width
    contentHeight: body.implicitHeight + 24
    boundsBehavior: Flickable.StopAtBounds

    Text {
        id: body

        x: 12
        y: 12
        width: view.width - 24
        text: view.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: view.textColor
    }
}
