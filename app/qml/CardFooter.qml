import QtQuick
import QtQuick.Layouts

// The card's bottom line: where the clip came from, whether it is pinned, and how old it is.
Item {
    id: footer

    property string appIconSource
    property string appName
    // Shown after the app name, as for an image's size; empty for none.
    property string detail
    property bool pinned
    property string relativeTime
    property color primaryColor
    property color secondaryColor
    property real radius: 14

    implicitHeight: 28
    clip: true

    // Square at the top, rounded at the card's bottom corners.
    Rectangle {
        y: -footer.radius
        width: parent.width
        height: parent.height + footer.radius
        radius: footer.radius
        color: Qt.rgba(footer.primaryColor.r, footer.primaryColor.g, footer.primaryColor.b, 0.04)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6

        Image {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            sourceSize.width: 32
            sourceSize.height: 32
            source: footer.appIconSource
            fillMode: Image.PreserveAspectFit
        }

        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: footer.detail.length > 0 ? footer.appName + " · " + footer.detail
                                           : footer.appName
            textFormat: Text.PlainText
            color: footer.secondaryColor
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Item {
            Layout.minimumWidth: 4
        }

        CardSymbol {
            objectName: "pinMark"
            visible: footer.pinned
            name: "pin.fill"
            color: footer.secondaryColor
            size: 10
        }

        Text {
            objectName: "relativeTime"
            text: footer.relativeTime
            textFormat: Text.PlainText
            color: footer.secondaryColor
            font.pixelSize: 11
        }
    }
}
