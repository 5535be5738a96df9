/*
 * Builds synthetic photo-like test images and encodes them into memory. photoLike paints a
 * gradient sky and 400 translucent ellipses, then adds fixed-seed noise to every pixel; encoded
 * writes any image through a QImageWriter into a QByteArray.
 */
#pragma once

// Test images for the benchmarks that turn copies into history entries.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cstdint>

namespace BenchImages {

// Smooth colour fields, shapes and sensor-like noise, so the JPEG compresses like a photo
// (a few MB at 4000 × 3000) rather than like a flat colour.
inline QImage photoLike(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(70, 130, 200));
        sky.setColorAt(0.6, QColor(200, 220, 235));
        sky.setColorAt(1, QColor(90, 120, 60));
        painter.fillRect(0, 0, width, height, sky);
        for (int i = 0; i < 400; ++i) {
            // The multipliers scatter the centres across the image; for example, i = 1 on 4000 ×
            // 3000 gives (7919 % 4000, 104729 % 3000) = (3919, 2729).
            const QPointF centre((i * 7919) % width, (i * 104729) % height);
            QRadialGradient blob(centre, 40 + (i * 31) % 260);
            blob.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 200, 200));
            blob.setColorAt(1, QColor::fromHsv((i * 53) % 360, 120, 120, 0));
            painter.setBrush(blob);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(centre, 40 + (i * 31) % 260, 30 + (i * 17) % 200);
        }
    }
    // A fixed seed gives the same noise, and so the same encoded size, on every run.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        // Each pixel is read as one QRgb, so the format must store 32 bits per pixel.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits of the state, minus 8, give noise from -8 to 7.
            const int noise = int(state >> 28) - 8;
            const QRgb p = line[x];
            line[x] = qRgba(qBound(0, qRed(p) + noise, 255), qBound(0, qGreen(p) + noise, 255),
                            qBound(0, qBlue(p) + noise, 255), qAlpha(p));
        }
    }
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // -1 keeps the writer's default quality.
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

}  // namespace BenchImages
