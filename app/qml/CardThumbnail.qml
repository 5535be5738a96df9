import QtQuick

// A clip's thumbnail drawn to fill the card's preview area, cropped to the card's rounded top
// corners (`radius`).
Item {
    id: thumbnail

    property string source
    property real radius: 14
    readonly property bool ready: image.status === Image.Ready

    Image {
        id: image

        visible: false
        source: thumbnail.source
        asynchronous: true
        cache: false
        onStatusChanged: canvas.requestPaint()
    }

    Canvas {
        id: canvas

        anchors.fill: parent
        renderTarget: Canvas.Image
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (!thumbnail.ready || image.implicitWidth <= 0 || image.implicitHeight <= 0)
                return;
            const r = thumbnail.radius;
            ctx.beginPath();
            ctx.moveTo(0, height);
            ctx.lineTo(0, r);
            ctx.arcTo(0, 0, r, 0, r);
            ctx.lineTo(width - r, 0);
            ctx.arcTo(width, 0, width, r, r);
            ctx.lineTo(width, height);
            ctx.closePath();
            ctx.clip();
            const scale = Math.max(width / image.implicitWidth, height / image.implicitHeight);
            const w = image.implicitWidth * scale;
            const h = image.implicitHeight * scale;
            ctx.drawImage(image, (width - w) / 2, (height - h) / 2, w, h);
        }
    }
}
