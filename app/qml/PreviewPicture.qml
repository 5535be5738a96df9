import QtQuick

// A picture in the preview: fitted into the view and centred, or for a drawn document
// shown at its size and scrolled.
Flickable {
    id: picture

    property string source
    property size pictureSize
    property bool scrolls

    contentWidth: picture.scrolls ? picture.pictureSize.width : picture.width
    contentHeight: picture.scrolls ? picture.pictureSize.height : picture.height
    interactive: picture.scrolls
    boundsBehavior: Flickable.StopAtBounds

    // A drawn document is a page: white to the window's edges.
    Rectangle {
        width: picture.width
        height: Math.max(picture.height, picture.contentHeight)
        visible: picture.scrolls
        color: "white"
    }

    Image {
        width: picture.contentWidth
        height: picture.contentHeight
        source: picture.source
        cache: false
        asynchronous: false
        smooth: true
        fillMode: picture.scrolls ? Image.Pad : Image.PreserveAspectFit
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: picture.scrolls ? Image.AlignTop : Image.AlignVCenter
    }
}
