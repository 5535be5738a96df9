import QtQuick

// The mark of an image whose text was recognised and can be searched. The card shows `tip`
// while the pointer rests on it.
Rectangle {
    id: badge

    readonly property string tip: qsTr("Text in this image is searchable")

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
}
