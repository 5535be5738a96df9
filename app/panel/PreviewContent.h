#pragma once

#include "app/panel/PreviewRepresentation.h"
#include "core/ClipItem.h"
#include "core/ContentBlob.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>

// Which of a clip's representations the preview shows, and the bounded decoding of them. No
// window is involved: everything here works on bytes in memory.
namespace PreviewContent {

// Images and PDFs larger than this are not drawn.
inline constexpr qsizetype maxImageBytes = 64 * 1024 * 1024;
// Images with more pixels than this on a side, or in all, are not decoded.
inline constexpr int maxImageSide = 16384;
inline constexpr qint64 maxImagePixels = 128LL * 1024 * 1024;
// Text shown is cut after this many characters; a file's text is read up to this many bytes.
inline constexpr qsizetype maxTextChars = 256 * 1024;
inline constexpr qint64 maxFileTextBytes = 64 * 1024;

// The representations of a clip that is not a file clip worth trying, best first: PNG, JPEG,
// HEIC, TIFF, PDF, RTF, HTML, plain text; for each type its first blob, left out when that
// blob's data is empty. Empty when nothing is previewable.
QList<PreviewRepresentation> candidates(const QList<ContentBlob>& blobs);

// The file a file clip previews: its first file URL; none for other kinds of clip or when
// the clip lists no file.
std::optional<QUrl> firstFile(const ClipItem& item, const QList<ContentBlob>& blobs);

// "clip-<id>.<extension>", with id 0 for a clip that has none.
QString fileName(const ClipItem& item, const QString& extension);

// `encoded` decoded with its orientation applied and shrunk so that it fits in `bounds` (never
// enlarged); null when the data is too large, is no image Qt reads, or fails to decode.
QImage decodeImage(const QByteArray& encoded, const QSize& bounds);

// `bytes` as UTF-8 (each invalid sequence replaced by U+FFFD), cut after `maxTextChars`.
QString decodeText(const QByteArray& bytes);

}  // namespace PreviewContent
