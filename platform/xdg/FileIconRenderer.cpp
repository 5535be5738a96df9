/*
 * Renders one file's icon as PNG bytes. The path's MIME type gives a list of icon names, and the
 * theme resolves them to an image; if none resolves, a folder or page is drawn by hand. All
 * drawing lands on a transparent 128-pixel square canvas, which is encoded into an in-memory
 * buffer only after its painter ends.
 */
#include "platform/xdg/FileIconRenderer.h"

#include "platform/xdg/IconTheme.h"

#include <QBuffer>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws a sheet with its top-right corner folded, in the 128-unit canvas space. Text lines start
// one step below the fold and stop 10 short of the bottom: y = 50, 64, 78, 92, 106, so five lines.
void drawPage(QPainter& painter) {
    const qreal left = 26, top = 10, right = 102, bottom = 118, fold = 26;
    QPainterPath page;
    page.moveTo(left, top);
    page.lineTo(right - fold, top);
    page.lineTo(right, top + fold);
    page.lineTo(right, bottom);
    page.lineTo(left, bottom);
    page.closeSubpath();
    painter.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 3));
    painter.setBrush(QColor(0xfa, 0xfa, 0xfa));
    painter.drawPath(page);

    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    corner.closeSubpath();
    painter.setBrush(QColor(0xd8, 0xd8, 0xd8));
    painter.drawPath(corner);

    painter.setPen(QPen(QColor(0xb8, 0xb8, 0xb8), 4, Qt::SolidLine, Qt::RoundCap));
    for (qreal y = top + fold + 14; y < bottom - 10; y += 14) {
        painter.drawLine(QPointF(left + 12, y), QPointF(right - 12, y));
    }
}

// Draws a small tab behind a wider body; the body, drawn second, covers the tab's lower half.
void drawFolder(QPainter& painter) {
    painter.setPen(QPen(QColor(0x3b, 0x6e, 0xa8), 3));
    painter.setBrush(QColor(0x6a, 0x9f, 0xd8));
    painter.drawRoundedRect(QRectF(10, 22, 48, 24), 6, 6);
    painter.setBrush(QColor(0x86, 0xb4, 0xe6));
    painter.drawRoundedRect(QRectF(10, 34, 108, 80), 8, 8);
}

}  // namespace

std::optional<QByteArray> FileIconRenderer::iconPNG(const IconTheme& theme, const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    const bool folder = type.inherits(QStringLiteral("inode/directory"));
    // Names in order of preference: image tries each in turn, and "folder" is a last resort for
    // directories only.
    QStringList names{type.iconName(), type.genericIconName()};
    if (folder) {
        names.append(QStringLiteral("folder"));
    }
    const QImage icon = theme.image(names, kIconSize);

    QImage canvas(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isNull()) {
        // This both enlarges a small bitmap and shrinks a large one; integer halving centres it,
        // so a 128 x 96 result is placed at (0, 16).
        const QImage fitted =
            icon.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(
            QPoint((kIconSize - fitted.width()) / 2, (kIconSize - fitted.height()) / 2), fitted);
    } else if (folder) {
        drawFolder(painter);
    } else {
        drawPage(painter);
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return png;
}
