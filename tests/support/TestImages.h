#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// Image files made on the spot for tests that copy, store or read images.
namespace TestImages {

// `image` written in `format` ("PNG", "jpeg", "TIFF", ...); a failed write fails the test.
QByteArray encoded(const QImage& image, const char* format);

// An image of `size` filled with `colour`, written in `format`.
QByteArray solid(QSize size, QColor colour = Qt::darkCyan, const char* format = "PNG");

}  // namespace TestImages
