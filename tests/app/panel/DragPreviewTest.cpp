/*
 * Checks the image shown while a clip is dragged. A thumbnail is scaled to fit a fixed box with
 * its shape kept. Without a thumbnail, the title is laid out within a bounded width and at most
 * three lines.
 */
#include "app/panel/DragPreview.h"

#include <gtest/gtest.h>
#include <QFontMetrics>

namespace {

TEST(DragPreviewTest, AThumbnailFitsWithinTheBoxKeepingItsShape) {
    struct Case {
        QSize thumbnail;
        QSize expected;
    };
    // The third case shows the box is 120x90 and that small thumbnails grow to fill it. 400x100 is
    // limited by width (120/400 = 0.3, giving 120x30). 100x400 is limited by height (90/400 =
    // 0.225, giving 22.5, which comes out as 22).
    for (const Case& c :
         {Case{{400, 100}, {120, 30}}, Case{{100, 400}, {22, 90}}, Case{{60, 45}, {120, 90}}}) {
        QImage thumbnail(c.thumbnail, QImage::Format_RGB32);
        thumbnail.fill(Qt::red);
        const QImage preview = DragPreview::image(thumbnail, QStringLiteral("ignored"));
        EXPECT_EQ(preview.size(), c.expected) << c.thumbnail.width() << "x" << c.thumbnail.height();
    }
}

TEST(DragPreviewTest, WithoutAThumbnailTheTitleTakesAtMostThreeLinesOfAtMost160) {
    QFont font;
    font.setPointSizeF(DragPreview::titlePointSize);
    // Heights are measured against this font's line spacing, with one pixel of slack either way.
    const int lineSpacing = QFontMetrics(font).lineSpacing();
    const int pad = 2 * DragPreview::titlePadding;

    const QImage shortTitle = DragPreview::image(std::nullopt, QStringLiteral("Hi"));
    EXPECT_LT(shortTitle.width(), DragPreview::titleWidth / 2 + pad);
    EXPECT_LE(shortTitle.height(), lineSpacing + pad + 1);

    const QString longTitle = QStringLiteral("lorem ipsum dolor ").repeated(40);
    const QImage longPreview = DragPreview::image(std::nullopt, longTitle);
    EXPECT_LE(longPreview.width(), DragPreview::titleWidth + pad);
    EXPECT_GT(longPreview.width(), DragPreview::titleWidth / 2 + pad);
    EXPECT_LE(longPreview.height(), 3 * lineSpacing + pad + 1);
    EXPECT_GE(longPreview.height(), 3 * lineSpacing + pad - 1);

    const QImage unbroken = DragPreview::image(std::nullopt, QString(500, u'x'));
    EXPECT_LE(unbroken.width(), DragPreview::titleWidth + pad);
    EXPECT_LE(unbroken.height(), 3 * lineSpacing + pad + 1);

    EXPECT_FALSE(DragPreview::image(QImage(), QString()).isNull())
        << "a null thumbnail falls back to the title";
}

}  // namespace
