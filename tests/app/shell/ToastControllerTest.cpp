#include "app/shell/ToastController.h"

#include <gtest/gtest.h>
#include <QImage>

namespace {

// Every symbol a toast shows is drawn in the accent colour: its shape and opacity are the
// icon's own, its colour only the accent.
TEST(ToastControllerTest, TheSymbolIsDrawnInTheAccentColour) {
    const QColor accent(0x80, 0x3c, 0xc8);
    const QSize size(32, 32);
    for (const QString& symbol : {ToastController::checkmarkSymbol, ToastController::copySymbol,
                                  ToastController::stackSymbol, ToastController::warningSymbol,
                                  ToastController::updateSymbol}) {
        SCOPED_TRACE(symbol.toStdString());
        const QIcon original = ToastController::icon(symbol);
        ASSERT_FALSE(original.isNull());
        const QImage before =
            original.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage after = ToastController::tinted(original, accent, size)
                                 .pixmap(size)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(after.size(), before.size());
        int drawn = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                const QColor was = before.pixelColor(x, y);
                const QColor is = after.pixelColor(x, y);
                EXPECT_NEAR(is.alpha(), was.alpha(), 1) << x << "," << y;
                if (is.alpha() < 128)
                    continue;
                ++drawn;
                EXPECT_NEAR(is.red(), accent.red(), 2) << x << "," << y;
                EXPECT_NEAR(is.green(), accent.green(), 2) << x << "," << y;
                EXPECT_NEAR(is.blue(), accent.blue(), 2) << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 20);
    }
}

}  // namespace
