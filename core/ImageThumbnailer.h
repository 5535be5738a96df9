#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// Reads encoded image bytes (any format Qt's image plugins decode) for the clip builder.
// Thread-safe. Undecodable or unsupported data gives an absent result, never a crash; a
// truncated JPEG decodes as far as its data goes. Images whose decoded pixels would exceed
// Qt's image allocation limit (QImageReader::allocationLimit) are not thumbnailed.
namespace ImageThumbnailer {

// The size shown to a viewer, read from the header only: width and height swap when the
// image's orientation (EXIF) turns it by 90°. Absent when the header cannot be read.
std::optional<QSize> pixelSize(const QByteArray& encoded);

// The image decoded with its orientation applied and shrunk so that its longer side is at
// most `maxPixels` (smaller images keep their size), encoded as JPEG at quality 80 when it
// has no alpha channel, or as PNG when it has one (an alpha channel counts when the decoded
// pixel format carries one, whether or not a pixel is translucent). JPEG is decoded at a
// reduced scale where the codec can. Absent when decoding or encoding fails.
std::optional<QByteArray> thumbnail(const QByteArray& encoded, int maxPixels);

}  // namespace ImageThumbnailer
