/*
 * Turns stored blobs back into pasteboard items and picks out the plain-text subset of a clip.
 * write groups the blobs by itemIndex, builds one item per group with makeItem and hands all items
 * to the pasteboard in one call. makeItem copies every blob under its own type and, when the group
 * has no TIFF, adds TIFF bytes converted by tiffFrom from the group's first non-empty compressed
 * image. plainTextOnly is independent of the rest and only filters.
 */
#include "app/paste/PasteboardWriter.h"

#include "core/PasteboardTypes.h"
#include "platform/Pasteboard.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <map>

namespace {

// TIFF bytes of the image that `encoded` holds; none when it does not decode or encode.
std::optional<QByteArray> tiffFrom(const QByteArray& encoded) {
    // QImage::fromData picks the decoder from the bytes themselves, so the blob's declared type is
    // not consulted; bytes no reader understands give a null image.
    const QImage image = QImage::fromData(encoded);
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray tiff;
    QBuffer buffer(&tiff);
    // The buffer writes straight into `tiff`, so a successful write leaves the encoded bytes
    // there.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // An empty result counts as failure too, so an item never gets a TIFF entry with no bytes.
    if (!writer.write(image) || tiff.isEmpty()) {
        return std::nullopt;
    }
    return tiff;
}

PasteboardItem makeItem(const QList<ContentBlob>& group) {
    PasteboardItem item;
    bool hasTiff = false;
    const ContentBlob* firstImage = nullptr;
    for (const ContentBlob& blob : group) {
        item.setData(blob.type, blob.data);
        hasTiff = hasTiff || blob.type == PasteboardTypes::tiff;
        // Only the first qualifying blob is kept; empty blobs are passed over, so an empty PNG
        // placeholder does not stop a later JPEG from being converted.
        if (!firstImage && !blob.data.isEmpty() &&
            PasteboardTypes::compressedImageTypes().contains(blob.type)) {
            firstImage = &blob;
        }
    }
    // A failed conversion is silent: the item simply goes out without TIFF.
    if (!hasTiff && firstImage) {
        if (std::optional<QByteArray> tiff = tiffFrom(firstImage->data)) {
            item.setData(PasteboardTypes::tiff, *tiff);
        }
    }
    return item;
}

}  // namespace

namespace PasteboardWriter {

void write(const QList<ContentBlob>& blobs, Pasteboard& pasteboard) {
    // std::map keeps its keys sorted, so blobs with itemIndex 2, 0, 2 become two items, index 0
    // first, then index 2 holding both its blobs in input order.
    std::map<int64_t, QList<ContentBlob>> groups;
    for (const ContentBlob& blob : blobs) {
        groups[blob.itemIndex].append(blob);
    }
    QList<PasteboardItem> items;
    items.reserve(qsizetype(groups.size()));
    for (const auto& [index, group] : groups) {
        items.append(makeItem(group));
    }
    pasteboard.write(items);
}

QList<ContentBlob> plainTextOnly(const QList<ContentBlob>& blobs) {
    QList<ContentBlob> reduced;
    for (const ContentBlob& blob : blobs) {
        if (blob.type == PasteboardTypes::plainText) {
            reduced.append(blob);
        }
    }
    // Without plain text nothing is reduced, so an image-only clip keeps its image instead of
    // shrinking to its file URLs or to nothing.
    if (reduced.isEmpty()) {
        return blobs;
    }
    // A second pass puts every file URL after all the plain text, whatever their order in the
    // input.
    for (const ContentBlob& blob : blobs) {
        if (blob.type == PasteboardTypes::fileURL) {
            reduced.append(blob);
        }
    }
    return reduced;
}

}  // namespace PasteboardWriter
