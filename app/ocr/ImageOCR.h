#pragma once

#include "core/ContentBlob.h"

#include <QList>
#include <QString>
#include <optional>

// Text recognition in copied images, so that a search finds a screenshot by its words.
namespace ImageOCR {

// The most characters (extended grapheme clusters) of recognised text that are kept.
inline constexpr int maxCharacters = 4000;

// The English text in the clip's image. The image is the first blob with data of the
// first of PNG, JPEG, HEIC, HEIF and TIFF (in that order) that has one, decoded with its
// EXIF orientation applied. The text is the recognised lines in reading order joined
// by LF, trimmed of whitespace at both ends and cut to its first `maxCharacters`
// characters. None, with a trace line, when no blob is an image with data, the image
// does not decode, recognition fails or finds no line of text.
//
// Synchronous and slow: call it on the recognition queue, never on the main thread. It
// uses the calling thread's own engine (OcrEngineLoader), so calls on one thread reuse it.
std::optional<QString> recognizedText(const QList<ContentBlob>& blobs);

}  // namespace ImageOCR
