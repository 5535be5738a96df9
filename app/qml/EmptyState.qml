import QtQuick

// What the shelf says when it has no card: a symbol, a title and maybe a hint.
Item {
    id: empty

    property var emptyState
    property var theme

    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 8

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 30
            height: 30

            MagnifierIcon {
                anchors.centerIn: parent
                visible: empty.emptyState.symbol === "system-search"
                size: 28
                color: empty.theme.secondaryTextColor
            }
            Text {
                anchors.centerIn: parent
                Accessible.ignored: true
                visible: empty.emptyState.symbol !== "system-search"
                text: "\u2398"
                textFormat: Text.PlainText
                font.pixelSize: 28
                font.weight: Font.Light
                color: empty.theme.secondaryTextColor
            }
        }
        Text {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.emptyState.title
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: empty.theme.secondaryTextColor
        }
        Text {
            objectName: "emptyHint"
            width: parent.width
            visible: text.length > 0
            text: empty.emptyState.hint
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Qt.rgba(empty.theme.secondaryTextColor.r, empty.theme.secondaryTextColor.g,
                           empty.theme.secondaryTextColor.b, 0.7)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
