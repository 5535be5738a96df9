import QtQuick

// One file icon, 64 pixels square: the clip's thumbnail, else the document symbol.
Item {
    id: icon

    property string thumbnailSource
    property color secondaryColor

    width: 64
    height: 64

    Image {
        anchors.fill: parent
        visible: icon.thumbnailSource.length > 0
        source: icon.thumbnailSource
        sourceSize.width: 128
        sourceSize.height: 128
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    CardSymbol {
        anchors.centerIn: parent
        visible: icon.thumbnailSource.length === 0
        name: "doc"
        color: icon.secondaryColor
        size: 44
    }
}
