import QtQuick
import QtQuick.Controls.Basic

// The preview of a clip's text: at most six lines from the top-leading corner, monospaced for
// code, in the link colour for a URL, with an optional tag in the top-trailing corner.
Item {
    id: body

    property string text
    property bool code
    property bool link
    property string tag
    property color primaryColor
    property color secondaryColor

    Label {
        objectName: "bodyText"
        anchors.fill: parent
        anchors.margins: 12
        text: body.text
        textFormat: Text.PlainText
        color: body.link ? palette.link : body.primaryColor
        font: body.code ? Qt.font({
            "family": "monospace",
            "pixelSize": 11
        }) : Qt.font({
            "pixelSize": 12
        })
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        maximumLineCount: 6
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
    }

    CardTag {
        objectName: "tag"
        visible: body.tag.length > 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        text: body.tag
        primaryColor: body.primaryColor
        secondaryColor: body.secondaryColor
    }
}
