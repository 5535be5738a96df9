/*
 * Derives the fields of a history entry from a clipboard change's blobs. `makeItem` classifies the
 * blobs with `kind` and decodes their text. It reads file URLs only for the file kind and pixel
 * size only for the image kind, then passes both to `title` and `subtitle`. Those dispatch on the
 * kind, and the file and other cases go to the helpers in the anonymous namespace. `normalized` is
 * separate: `makeItem` uses whatever list it is given.
 */
#include "core/ClipBuilder.h"

#include "core/ByteCountFormatter.h"
#include "core/ImageThumbnailer.h"
#include "core/PasteboardTypes.h"
#include "core/TypeDescription.h"
#include "core/Utf8.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace {

// Placed between the non-empty parts of a file subtitle.
const QString kPartSeparator = QStringLiteral(" · ");

// The set loses order and duplicates and is used for membership tests. `typeList` keeps both,
// because `describe` takes the first describable type.
QSet<QString> typeSet(const QList<ContentBlob>& blobs) {
    QSet<QString> types;
    for (const ContentBlob& blob : blobs) {
        types.insert(blob.type);
    }
    return types;
}

QStringList typeList(const QList<ContentBlob>& blobs) {
    QStringList types;
    for (const ContentBlob& blob : blobs) {
        types.append(blob.type);
    }
    return types;
}

bool hasType(const QList<ContentBlob>& blobs, const QString& type) {
    return std::any_of(blobs.begin(), blobs.end(),
                       [&](const ContentBlob& blob) { return blob.type == type; });
}

// Points into `blobs`, so it is valid only while the list is unchanged. It is null when no blob
// has the type.
const ContentBlob* firstOfType(const QList<ContentBlob>& blobs, const QString& type) {
    const auto found = std::find_if(blobs.begin(), blobs.end(),
                                    [&](const ContentBlob& blob) { return blob.type == type; });
    return found == blobs.end() ? nullptr : &*found;
}

// "<app> object" for a copy that carries an app's private native type, when the app is known.
std::optional<QString> nativeObjectName(const QList<ContentBlob>& blobs,
                                        const std::optional<QString>& appName) {
    // An empty app name counts as unknown. The name is checked first, so the type set is built
    // only when a name exists.
    if (!appName || appName->isEmpty() ||
        !typeSet(blobs).intersects(PasteboardTypes::nativeObjectTypes())) {
        return std::nullopt;
    }
    return *appName + QStringLiteral(" object");
}

// What a clip of the kind "other" is: "<app> object" for an app's native type, otherwise the
// description of its types.
QString otherName(const QList<ContentBlob>& blobs, const std::optional<QString>& appName) {
    if (std::optional<QString> name = nativeObjectName(blobs, appName)) {
        return *name;
    }
    // Even without a native type, `describe` can still return "<app> object" when none of the
    // types has a description.
    return ClipBuilder::describe(typeList(blobs), appName);
}

// The last component of the URL's decoded path, as a file manager names the item: a
// trailing "/" is ignored, and the root is "/".
QString lastPathComponent(const QUrl& url) {
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    if (path == u"/") {
        return path;
    }
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The text after the last "." of the file name; none for a name that starts with its only
// dot (a hidden file such as ".profile").
QString pathExtension(const QUrl& url) {
    const QString name = lastPathComponent(url);
    const qsizetype dot = name.lastIndexOf(u'.');
    // `dot > 0` rejects both "no dot" (-1) and a leading dot. "archive.tar.gz" gives "gz", and
    // "name." gives an empty extension.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString fileTitle(const QList<QUrl>& files) {
    // The file kind can still have no parseable URL, and then the title is generic.
    if (files.isEmpty()) {
        return QStringLiteral("File");
    }
    if (files.size() == 1) {
        return ClipBuilder::shortened(lastPathComponent(files.front()));
    }
    return QString::number(files.size()) + QStringLiteral(" files");
}

QString fileSubtitle(const QList<QUrl>& files) {
    // Files that are not local or cannot be read add 0. A total of 0 leaves out the size part
    // entirely.
    const int64_t total = std::accumulate(
        files.begin(), files.end(), int64_t(0),
        [](int64_t sum, const QUrl& file) { return sum + ClipBuilder::fileSize(file); });
    const QString sizePart = total >= 1 ? ByteCountFormatter::fileString(total) : QString();
    QStringList parts;
    // One file gives "PDF · 1.2 MB". Several give "3.4 MB · a.txt, b.txt", with the name list
    // shortened to `titleLimit`. No files give an empty string.
    if (files.size() < 2) {
        parts << (files.isEmpty() ? QString() : pathExtension(files.front()).toUpper()) << sizePart;
    } else {
        QStringList names;
        for (const QUrl& file : files) {
            names.append(lastPathComponent(file));
        }
        parts << sizePart << ClipBuilder::shortened(names.join(QStringLiteral(", ")));
    }
    // Empty parts are dropped so the join never leaves a stray separator. A file with no extension
    // reads just "12 KB".
    parts.removeAll(QString());
    return parts.join(kPartSeparator);
}

}  // namespace

QList<ContentBlob> ClipBuilder::normalized(const QList<ContentBlob>& blobs) {
    QList<ContentBlob> kept;
    for (const ContentBlob& blob : blobs) {
        // Only image blobs are dropped for empty data; an empty blob of any other type is kept.
        if (!(blob.data.isEmpty() && PasteboardTypes::imageTypes().contains(blob.type))) {
            kept.append(blob);
        }
    }
    // Only a compressed image with data triggers the removal. Every TIFF blob then goes, including
    // TIFF blobs that have data.
    const bool hasCompressedImage = std::any_of(kept.begin(), kept.end(), [](const auto& blob) {
        return !blob.data.isEmpty() && PasteboardTypes::compressedImageTypes().contains(blob.type);
    });
    if (hasCompressedImage) {
        kept.removeIf([](const ContentBlob& blob) { return blob.type == PasteboardTypes::tiff; });
    }
    return kept;
}

ClipKind ClipBuilder::kind(const QList<ContentBlob>& blobs) {
    const QSet<QString> types = typeSet(blobs);
    // The order of the tests decides mixed copies: a copy with both a file URL and a PNG is a
    // file, and a native type outranks an image.
    if (types.contains(PasteboardTypes::fileURL)) {
        return ClipKind::file;
    }
    if (types.intersects(PasteboardTypes::nativeObjectTypes())) {
        return ClipKind::other;
    }
    if (types.intersects(PasteboardTypes::imageTypes())) {
        return ClipKind::image;
    }
    if (types.intersects(PasteboardTypes::richTextTypes())) {
        return ClipKind::richText;
    }
    if (types.contains(PasteboardTypes::plainText)) {
        return ClipKind::text;
    }
    return ClipKind::other;
}

std::optional<QString> ClipBuilder::plainText(const QList<ContentBlob>& blobs) {
    const ContentBlob* blob = firstOfType(blobs, PasteboardTypes::plainText);
    if (!blob) {
        return std::nullopt;
    }
    // This decoding is lenient, unlike the strict decoding used for file URLs. An empty blob gives
    // an empty string, not absent.
    return QString::fromUtf8(blob->data);
}

std::optional<ContentBlob> ClipBuilder::imageBlob(const QList<ContentBlob>& blobs) {
    // The outer loop follows preference, not blob order. For [TIFF, PNG] the PNG is returned, and
    // a PNG with no data falls through to the next type.
    for (const QString& type : {PasteboardTypes::png, PasteboardTypes::jpeg, PasteboardTypes::heic,
                                PasteboardTypes::heif, PasteboardTypes::tiff}) {
        const auto found = std::find_if(blobs.begin(), blobs.end(), [&](const ContentBlob& blob) {
            return blob.type == type && !blob.data.isEmpty();
        });
        if (found != blobs.end()) {
            return *found;
        }
    }
    return std::nullopt;
}

std::optional<QSize> ClipBuilder::imageSize(const QList<ContentBlob>& blobs) {
    const std::optional<ContentBlob> image = imageBlob(blobs);
    if (!image) {
        return std::nullopt;
    }
    return ImageThumbnailer::pixelSize(image->data);
}

QList<QUrl> ClipBuilder::fileURLs(const QList<ContentBlob>& blobs) {
    QList<QUrl> urls;
    for (const ContentBlob& blob : blobs) {
        if (blob.type != PasteboardTypes::fileURL) {
            continue;
        }
        // A blob that is not valid UTF-8 is skipped rather than parsed with replacement
        // characters.
        const std::optional<QString> text = Utf8::decodeStrictly(blob.data);
        if (!text) {
            continue;
        }
        // Trimming removes a trailing newline that would otherwise become part of the URL.
        const QUrl url(text->trimmed(), QUrl::TolerantMode);
        // Blank text can parse as a valid but empty URL, so it is rejected here.
        if (url.isValid() && !url.isEmpty()) {
            urls.append(url);
        }
    }
    return urls;
}

std::optional<QByteArray> ClipBuilder::thumbnail(const QList<ContentBlob>& blobs) {
    const std::optional<ContentBlob> image = imageBlob(blobs);
    if (!image) {
        return std::nullopt;
    }
    return ImageThumbnailer::thumbnail(image->data, thumbnailMaxPixels);
}

std::optional<QString> ClipBuilder::richTextTag(const QList<ContentBlob>& blobs) {
    // When both kinds are present, RTF wins over HTML.
    if (hasType(blobs, PasteboardTypes::rtf) || hasType(blobs, PasteboardTypes::rtfd)) {
        return QStringLiteral("RTF");
    }
    if (hasType(blobs, PasteboardTypes::html)) {
        return QStringLiteral("HTML");
    }
    return std::nullopt;
}

QString ClipBuilder::describe(const QStringList& types, const std::optional<QString>& appName) {
    for (const QString& type : types) {
        // If every type starts with "dyn.", the result is the app name or, without one, the first
        // type, which may itself be a "dyn." identifier.
        if (type.startsWith(QLatin1String("dyn."))) {
            continue;
        }
        if (std::optional<QString> description = TypeDescription::of(type)) {
            return *description;
        }
    }
    if (appName && !appName->isEmpty()) {
        return *appName + QStringLiteral(" object");
    }
    if (types.isEmpty()) {
        return QStringLiteral("Clipboard item");
    }
    return types.front();
}

QString ClipBuilder::title(const QList<ContentBlob>& blobs, ClipKind kind,
                           const std::optional<QString>& text, const QList<QUrl>& files,
                           const std::optional<QString>& appName) {
    // The excerpt is computed once for every kind. It is absent for text that holds only white
    // space, so those kinds fall back to their fixed word.
    const std::optional<QString> textExcerpt = text ? excerpt(*text) : std::nullopt;
    switch (kind) {
        case ClipKind::text:
            return textExcerpt.value_or(QStringLiteral("Text"));
        case ClipKind::richText:
            return textExcerpt.value_or(QStringLiteral("Rich text"));
        case ClipKind::image:
            return QStringLiteral("Image");
        case ClipKind::file:
            return fileTitle(files);
        case ClipKind::other:
            break;
    }
    // For the other kind, text beats the object name: a native object that also carries plain text
    // is titled by its text.
    if (textExcerpt) {
        return *textExcerpt;
    }
    return otherName(blobs, appName);
}

QString ClipBuilder::subtitle(const QList<ContentBlob>& blobs, ClipKind kind,
                              const std::optional<QSize>& size, const QList<QUrl>& files,
                              const std::optional<QString>& appName) {
    switch (kind) {
        case ClipKind::text:
            return QString();
        case ClipKind::richText:
            return richTextTag(blobs).value_or(QStringLiteral("Rich text"));
        case ClipKind::image:
            // For example, "1920 × 1080". An unreadable header leaves the subtitle empty.
            return size ? QStringLiteral("%1 × %2").arg(size->width()).arg(size->height())
                        : QString();
        case ClipKind::file:
            return fileSubtitle(files);
        case ClipKind::other:
            break;
    }
    // Without a text excerpt, the title and subtitle of an other clip are the same string.
    return otherName(blobs, appName);
}

int64_t ClipBuilder::fileSize(const QUrl& url) {
    // URLs such as https count as 0 bytes. `QFileInfo::size` also returns 0 for a file that does
    // not exist.
    if (!url.isLocalFile()) {
        return 0;
    }
    return QFileInfo(url.toLocalFile()).size();
}

ClipItem ClipBuilder::makeItem(const QList<ContentBlob>& blobs,
                               const std::optional<QString>& sourceBundleId,
                               const std::optional<QString>& sourceAppName, const QDateTime& now) {
    ClipItem item;
    item.createdAt = now;
    item.lastUsedAt = now;
    item.kind = kind(blobs);
    // Text is set for every kind, including files and images that carry a plain-text blob.
    item.text = plainText(blobs);
    item.sourceBundleId = sourceBundleId;
    QList<QUrl> files;
    std::optional<QSize> size;
    // The other kinds get an empty file list and no size, which `title` and `subtitle` treat as
    // absent.
    if (item.kind == ClipKind::file) {
        files = fileURLs(blobs);
        item.fileCount = files.size();
    } else if (item.kind == ClipKind::image) {
        size = imageSize(blobs);
    }
    item.title = title(blobs, item.kind, item.text, files, sourceAppName);
    item.subtitle = subtitle(blobs, item.kind, size, files, sourceAppName);
    item.hash = hash(blobs);
    // The byte size counts every blob given, including volatile types that the hash leaves out.
    item.byteSize = std::accumulate(
        blobs.begin(), blobs.end(), int64_t(0),
        [](int64_t sum, const ContentBlob& blob) { return sum + blob.data.size(); });
    // An other clip that also carries an image blob gets a preview; without an image blob the
    // thumbnail stays absent.
    if (item.kind == ClipKind::image || item.kind == ClipKind::other) {
        item.thumbnail = thumbnail(blobs);
    }
    // `size` is only read for the image kind, so pixel dimensions stay unset for every other kind.
    if (size) {
        item.pixelWidth = size->width();
        item.pixelHeight = size->height();
    }
    return item;
}
