#pragma once

#include "core/ClipItem.h"
#include "core/ClipKind.h"
#include "core/ContentBlob.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <optional>

// Turns the representations read from one clipboard change into a history entry. Every
// operation is pure (apart from reading file attributes in `fileSize`), thread-safe, and
// reports no error: a failure gives the documented fallback. Blob lists are in the order
// they were read, item by item; rules that take "the first blob of a type" rely on it.
// A "character" is a user-perceived character (an extended grapheme cluster).
namespace ClipBuilder {

// The longest title, subtitle file list or excerpt, in characters.
inline constexpr int titleLimit = 200;
// The longest side of a thumbnail, in pixels.
inline constexpr int thumbnailMaxPixels = 400;

// Drops image blobs with empty data; when a PNG, JPEG, HEIC or HEIF blob has data, also
// drops every TIFF blob (its twin). Order is kept.
QList<ContentBlob> normalized(const QList<ContentBlob>& blobs);

// The entry for `blobs` copied at `now`: kind, text, title, subtitle, hash, byte size,
// thumbnail (image and other kinds), pixel size (image kind) and file count (file kind).
// No id, not pinned, no recognised text.
ClipItem makeItem(const QList<ContentBlob>& blobs, const std::optional<QString>& sourceBundleId,
                  const std::optional<QString>& sourceAppName, const QDateTime& now);

// First match of: a file URL → file; a native-object type → other; an image type → image;
// a rich-text type → rich text; plain text → text; otherwise other.
ClipKind kind(const QList<ContentBlob>& blobs);

// The first plain-text blob decoded as UTF-8, each invalid sequence replaced by U+FFFD;
// absent when there is no plain-text blob.
std::optional<QString> plainText(const QList<ContentBlob>& blobs);

// The first blob with data of the first image type that has one, in the preference order
// PNG, JPEG, HEIC, HEIF, TIFF (not the blob order).
std::optional<ContentBlob> imageBlob(const QList<ContentBlob>& blobs);

// The pixel size of `imageBlob`, read from the image header without decoding pixels, as a
// viewer shows it: width and height swap when the image's orientation turns it by 90°.
// Absent when there is no image blob or its header cannot be read.
std::optional<QSize> imageSize(const QList<ContentBlob>& blobs);

// One URL per file-URL blob, in order; a blob that is not strict UTF-8 or does not parse
// as a URL (after trimming white space) is skipped.
QList<QUrl> fileURLs(const QList<ContentBlob>& blobs);

// 64 lowercase hex digits: SHA-256 over the non-volatile blobs, stably sorted by type, each
// fed as type (UTF-8), 0x00, data length (signed 64-bit little-endian), data. Independent
// of the order of different types and of `itemIndex`; blobs of one type count in order.
QString hash(const QList<ContentBlob>& blobs);

// A preview of `imageBlob`, orientation applied, longest side at most
// `thumbnailMaxPixels` (never enlarged): JPEG at quality 80 when the decoded image has no
// alpha channel, PNG when it has one. Absent when the image cannot be decoded or encoded.
std::optional<QByteArray> thumbnail(const QList<ContentBlob>& blobs);

// "RTF" when an RTF or flat RTFD blob is present, else "HTML" for an HTML blob, else absent.
std::optional<QString> richTextTag(const QList<ContentBlob>& blobs);

// Whether `type` differs between otherwise identical copies and is left out of the hash.
bool isVolatile(const QString& type);

// The first non-blank line of `text`, its white-space runs collapsed to one space, shortened
// to `titleLimit` characters; absent when the text holds nothing but white space.
std::optional<QString> excerpt(const QString& text);

// `text` when it has at most `titleLimit` characters; otherwise its first
// `titleLimit` - 1 characters followed by "…".
QString shortened(const QString& text);

// A readable name for a clip of `types`: the first known type description (types starting
// with "dyn." are skipped), else "<appName> object", else "Clipboard item" for no types,
// else the first type identifier itself.
QString describe(const QStringList& types, const std::optional<QString>& appName);

// The card's first line for a clip of `kind`.
QString title(const QList<ContentBlob>& blobs, ClipKind kind, const std::optional<QString>& text,
              const QList<QUrl>& files, const std::optional<QString>& appName);

// The card's second line for a clip of `kind`; for files the upper-case extension (one file)
// or the file names (several) with the formatted total size, joined by " · ".
QString subtitle(const QList<ContentBlob>& blobs, ClipKind kind, const std::optional<QSize>& size,
                 const QList<QUrl>& files, const std::optional<QString>& appName);

// The size in bytes of the file at `url` (a folder's own entry, not its contents); 0 when it
// cannot be read or `url` is not a local file.
int64_t fileSize(const QUrl& url);

// Whether the trimmed `text` is a single http, https, ftp or mailto URL (any letter case).
bool isURL(const QString& text);

// Whether `text` is a URL, or at least half of its first eight non-empty lines look like
// code (braces, ";", "=>", "</", "()", or a leading indent, "$ " or "# ").
bool looksLikeCodeOrURL(const QString& text);

}  // namespace ClipBuilder
