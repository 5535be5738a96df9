/*
 * Picks which of a clip's representations a preview can draw, and decodes them within fixed
 * limits. candidates walks a fixed type table in priority order, so its result follows the table's
 * order, not the blobs'. decodeImage checks byte size, dimensions and pixel count before any
 * pixels are read.
 */
#include "app/panel/PreviewContent.h"

#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <algorithm>

namespace PreviewContent {
namespace {

struct Row {
    QString type;
    const char* extension;
    PreviewRepresentation::Format format;
};

// A flat RTFD archive is a macOS document bundle that nothing here draws, so it has no row.
const Row kRows[] = {
    {PasteboardTypes::png, "png", PreviewRepresentation::Format::image},
    {PasteboardTypes::jpeg, "jpg", PreviewRepresentation::Format::image},
    {PasteboardTypes::heic, "heic", PreviewRepresentation::Format::image},
    {PasteboardTypes::tiff, "tiff", PreviewRepresentation::Format::image},
    {QStringLiteral("com.adobe.pdf"), "pdf", PreviewRepresentation::Format::pdf},
    {PasteboardTypes::rtf, "rtf", PreviewRepresentation::Format::rtf},
    {PasteboardTypes::html, "html", PreviewRepresentation::Format::html},
    {PasteboardTypes::plainText, "txt", PreviewRepresentation::Format::plainText},
};

// Returns `size` unchanged when it already fits, else the largest same-aspect size inside
// `bounds`, at least 1×1: 4000×1000 into 800×600 gives 800×200.
QSize fitted(const QSize& size, const QSize& bounds) {
    if (size.width() <= bounds.width() && size.height() <= bounds.height()) {
        return size;
    }
    return size.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

QList<PreviewRepresentation> candidates(const QList<ContentBlob>& blobs) {
    QList<PreviewRepresentation> found;
    for (const Row& row : kRows) {
        // Only the first blob of each type counts; if it is empty, a later nonempty blob of that
        // type is not tried.
        const auto blob = std::find_if(blobs.begin(), blobs.end(),
                                       [&](const ContentBlob& b) { return b.type == row.type; });
        if (blob != blobs.end() && !blob->data.isEmpty()) {
            found.append({row.format, row.type, QString::fromLatin1(row.extension), blob->data});
        }
    }
    return found;
}

std::optional<QUrl> firstFile(const ClipItem& item, const QList<ContentBlob>& blobs) {
    if (item.kind != ClipKind::file) {
        return std::nullopt;
    }
    const QList<QUrl> urls = ClipBuilder::fileURLs(blobs);
    if (urls.isEmpty()) {
        return std::nullopt;
    }
    return urls.first();
}

QString fileName(const ClipItem& item, const QString& extension) {
    // Id 7 with extension "png" gives "clip-7.png".
    return QStringLiteral("clip-%1.%2").arg(item.id.value_or(0)).arg(extension);
}

QImage decodeImage(const QByteArray& encoded, const QSize& bounds) {
    if (encoded.size() > maxImageBytes || bounds.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // maxImagePixels is 2^27, below 16384² (2^28), so a square image at the side limit is still
    // refused.
    if (!stored.isValid() || stored.width() > maxImageSide || stored.height() > maxImageSide ||
        qint64(stored.width()) * stored.height() > maxImagePixels) {
        return {};
    }
    // The bounds apply to the image as shown, after a quarter turn.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // A 3000×4000 image stored with a quarter turn and bounds of 800×600 is read at 600×800, then
    // shown as 800×600.
    const QSize storedBounds = turned ? bounds.transposed() : bounds;
    if (fitted(stored, storedBounds) != stored) {
        reader.setScaledSize(fitted(stored, storedBounds));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Fits once more against the shown bounds, now that orientation is applied; this only ever
    // shrinks.
    const QSize target = fitted(image.size(), bounds);
    if (target != image.size()) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QString decodeText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Four bytes at most per character: enough input for the characters kept.
    QString text = decoder(QByteArrayView(bytes).first(std::min(bytes.size(), maxTextChars * 4)));
    // 300 KB of ASCII passes the 1 MiB byte cap whole, decodes to 307,200 characters and is cut to
    // 262,144.
    if (text.size() > maxTextChars) {
        text.truncate(maxTextChars);
    }
    return text;
}

}  // namespace PreviewContent
