#include "app/panel/DragContents.h"

#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"
#include "platform/ClipboardTypeMapping.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace {

// Dragged representations go out in this order of their types; other types follow in
// stored order.
const QStringList& dragTypePreference() {
    static const QStringList order = {PasteboardTypes::png,  PasteboardTypes::jpeg,
                                      PasteboardTypes::heic, PasteboardTypes::tiff,
                                      PasteboardTypes::rtfd, PasteboardTypes::rtf,
                                      PasteboardTypes::html, PasteboardTypes::plainText};
    return order;
}

qsizetype dragRank(const QString& type) {
    const qsizetype rank = dragTypePreference().indexOf(type);
    return rank < 0 ? dragTypePreference().size() : rank;
}

// The MIME types a drop target understands for one stored representation: the MIME-named
// targets the clipboard serves it under.
QList<ClipboardTypeMapping::ServedTarget> mimeTargetsFor(const ContentBlob& blob) {
    PasteboardItem item;
    item.setData(blob.type, blob.data);
    QList<ClipboardTypeMapping::ServedTarget> targets =
        ClipboardTypeMapping::servedTargetsFor({item});
    targets.removeIf([](const ClipboardTypeMapping::ServedTarget& target) {
        return !target.name.contains('/');
    });
    return targets;
}

// Drop targets look for PNG first: an image stored only in another format gets a PNG made
// from its first image, when that one decodes within the decoding limits.
void addPngTwin(QList<ContentBlob>& blobs) {
    const bool hasPng = std::any_of(blobs.cbegin(), blobs.cend(), [](const ContentBlob& blob) {
        return blob.type == PasteboardTypes::png && !blob.data.isEmpty();
    });
    const std::optional<ContentBlob> image = ClipBuilder::imageBlob(blobs);
    if (hasPng || !image) {
        return;
    }
    QBuffer source;
    source.setData(image->data);
    const QImage decoded = QImageReader(&source).read();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!decoded.isNull() && decoded.save(&png, "PNG")) {
        blobs.append(ContentBlob(PasteboardTypes::png, png.data(), image->itemIndex));
    }
}

// Whether the file a file clip refers to is still there to be dragged; a drag hands the
// file over by its URL, so the file itself is never read here.
bool isDraggableFile(const QUrl& url) {
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

}  // namespace

std::unique_ptr<QMimeData> DragContents::mimeData(const ClipItem& item, QList<ContentBlob> blobs) {
    auto mime = std::make_unique<QMimeData>();
    if (item.kind == ClipKind::file) {
        const QList<QUrl> files = ClipBuilder::fileURLs(blobs);
        if (!files.isEmpty() && isDraggableFile(files.first())) {
            mime->setUrls({files.first()});
            return mime;
        }
    }
    if (item.kind == ClipKind::image) {
        addPngTwin(blobs);
    }
    std::stable_sort(blobs.begin(), blobs.end(), [](const ContentBlob& a, const ContentBlob& b) {
        return dragRank(a.type) < dragRank(b.type);
    });
    QSet<QString> offeredTypes;
    for (const ContentBlob& blob : std::as_const(blobs)) {
        if (blob.data.isEmpty() || blob.type.startsWith(QStringLiteral("dyn.")) ||
            offeredTypes.contains(blob.type)) {
            continue;
        }
        offeredTypes.insert(blob.type);
        for (const ClipboardTypeMapping::ServedTarget& target : mimeTargetsFor(blob)) {
            const QString format = QString::fromLatin1(target.name);
            if (!mime->hasFormat(format)) {
                mime->setData(format, target.data);
            }
        }
    }
    return mime;
}
