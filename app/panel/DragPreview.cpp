/*
 * Builds the picture that follows the pointer during a drag. A present, non-null thumbnail is
 * scaled to fit the thumbnail box, keeping its aspect ratio. Otherwise wrapTitle lays the title
 * out into measured lines, and titleImage paints them onto a rounded rectangle in the application
 * palette's base colour. The measured widths let the image be as wide as its widest line rather
 * than always the full title width.
 */
#include "app/panel/DragPreview.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

// One laid-out title line with the width it draws at, which titleImage uses to size the image.
struct TitleLine {
    QString text;
    qreal width = 0;
};

// The title broken at word boundaries into at most `titleLines` lines; text left over is
// elided at the end of the last line.
QList<TitleLine> wrapTitle(const QString& title, const QFont& font) {
    // Runs of spaces and line breaks collapse to single spaces, so a multi-line title flows as one
    // paragraph.
    const QString simplified = title.simplified();
    QTextLayout layout(simplified, font);
    QTextOption option;
    // Breaking anywhere as a last resort lets one word longer than titleWidth split instead of
    // running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<TitleLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(DragPreview::titleWidth);
        const QString text = simplified.mid(line.textStart(), line.textLength());
        // On the last allowed line (the third, with titleLines 3), all text from this line's start
        // is elided as one string, so leftover text ends in an ellipsis rather than vanishing; the
        // loop then stops making lines.
        if (lines.size() + 1 == DragPreview::titleLines) {
            const QString rest = simplified.mid(line.textStart()).simplified();
            const QString elided =
                QFontMetricsF(font).elidedText(rest, Qt::ElideRight, DragPreview::titleWidth);
            lines.append({elided, QFontMetricsF(font).horizontalAdvance(elided)});
            break;
        }
        lines.append({text.trimmed(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

QImage titleImage(const QString& title, const QFont& baseFont) {
    QFont font = baseFont;
    font.setPointSizeF(DragPreview::titlePointSize);
    const QList<TitleLine> lines = wrapTitle(title, font);
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const TitleLine& line : lines) {
        // Widths are capped at titleWidth: lines of 140 and 90 pixels give a text area 140 wide,
        // so the image is 160 with 10 padding on each side.
        width = std::max(width, std::min(line.width, qreal(DragPreview::titleWidth)));
    }
    const int pad = DragPreview::titlePadding;
    const QSize size(
        int(std::ceil(width)) + 2 * pad,
        int(std::ceil(metrics.lineSpacing() * std::max<qsizetype>(1, lines.size()))) + 2 * pad);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette palette = QGuiApplication::palette();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(image.rect()), 8, 8);
    painter.fillPath(shape, palette.color(QPalette::Base));
    painter.setPen(palette.color(QPalette::Text));
    painter.setFont(font);
    // The first baseline sits one ascent below the top padding, and each further line one
    // lineSpacing lower, matching the height computed above.
    qreal y = pad + metrics.ascent();
    for (const TitleLine& line : lines) {
        painter.drawText(QPointF(pad, y), line.text);
        y += metrics.lineSpacing();
    }
    return image;
}

}  // namespace

namespace DragPreview {

QImage image(const std::optional<QImage>& thumbnail, const QString& title, const QFont& font) {
    if (thumbnail && !thumbnail->isNull()) {
        return thumbnail->scaled(thumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return titleImage(title, font);
}

}  // namespace DragPreview
