#include "core/ImageThumbnailer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

namespace {

constexpr int kJpegQuality = 80;

// `size` shrunk so that its longer side is `maxPixels`, aspect kept, neither side below 1;
// unchanged when it already fits.
QSize fitted(QSize size, int maxPixels) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxPixels) {
        return size;
    }
    const double scale = double(maxPixels) / longer;
    return QSize(std::max(1, qRound(size.width() * scale)),
                 std::max(1, qRound(size.height() * scale)));
}

std::optional<QByteArray> encode(const QImage& image) {
    const bool hasAlpha = image.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, hasAlpha ? "png" : "jpeg");
    if (!hasAlpha) {
        writer.setQuality(kJpegQuality);
    }
    if (!writer.write(image)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<QSize> ImageThumbnailer::pixelSize(const QByteArray& encoded) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        return std::nullopt;
    }
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
        return stored.transposed();
    }
    return stored;
}

std::optional<QByteArray> ImageThumbnailer::thumbnail(const QByteArray& encoded, int maxPixels) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The scaled size is taken before the orientation is applied, so it is fitted to the
    // stored size; codecs that cannot decode at a reduced scale are scaled after reading.
    const QSize stored = reader.size();
    if (stored.isValid() && fitted(stored, maxPixels) != stored) {
        reader.setScaledSize(fitted(stored, maxPixels));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    const QSize target = fitted(image.size(), maxPixels);
    if (target != image.size()) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return encode(image);
}
