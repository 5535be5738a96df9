/*
 * Encodes images into in-memory byte arrays through QImageWriter. A failed write counts as a
 * non-fatal test failure, and whatever bytes were written are still returned.
 */
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageWriter>

namespace TestImages {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QByteArray solid(QSize size, QColor colour, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, format);
}

}  // namespace TestImages
