import QtQuick

// A clip's thumbnail drawn to fill the card's preview area, cropped to the card's rounded top
// corners (`radius`).
Canvas {
    id: canvas

    property string source
    property real radius: 14

    renderTarget: Canvas.Image
    onSourceChanged: {
        if (source.length > 0)
            loadImage(source);
        requestPaint();
    }
    Component.onCompleted: {
        if (source.length > 0)
            loadImage(source);
    }
    onImageLoaded: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        if (source.length === 0 || !isImageLoaded(source))
            return;
        const image = ctx.createImageData(source);
        if (image.width <= 0 || image.height <= 0)
            return;
        const r = radius;
        ctx.beginPath();
        ctx.moveTo(0, height);
        ctx.lineTo(0, r);
        ctx.arcTo(0, 0, r, 0, r);
        ctx.lineTo(width - r, 0);
        ctx.arcTo(width, 0, width, r, r);
        ctx.lineTo(width, height);
        ctx.closePath();
        ctx.clip();
        const scale = Math.max(width / image.width, height / image.height);
        const w = image.width * scale;
        const h = image.height * scale;
        ctx.drawImage(source, (width - w) / 2, (height - h) / 2, w, h);
    }
}
