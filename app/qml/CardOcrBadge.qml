import QtQuick
import QtQuick.Controls

// The mark of an image whose text was recognised and can be searched.
Rectangle {
    id: badge

    implicitWidth: symbol.width + 8
    implicitHeight: symbol.height + 8
    width: implicitWidth
    height: implicitHeight
    radius: 4
    color: Qt.rgba(0, 0, 0, 0.45)

    CardSymbol {
        id: symbol

        anchors.centerIn: parent
        name: "text.viewfinder"
        color: "white"
        size: 12
    }

    MouseArea {
        id: pointer

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    ToolTip.visible: pointer.containsMouse
    ToolTip.delay: 500
    ToolTip.text: qsTr("Text in this image is searchable")
}
