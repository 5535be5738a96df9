#pragma once

#include "core/ContentBlob.h"

#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

// Text recognition in copied images, so that a search finds a screenshot by its words.
namespace ImageOCR {

// The most characters (extended grapheme clusters) of recognised text that are kept.
inline constexpr int maxCharacters = 4000;

// Bounds on one recognition, so that a crafted image cannot hold the recognition queue:
// larger images are skipped, longer sides decoded scaled down, slower recognitions stopped.
inline constexpr int64_t maxPixels = 40'000'000;
inline constexpr int maxDecodedSide = 4096;
inline constexpr std::chrono::milliseconds deadline = std::chrono::seconds(20);

// "Text recognition is unavailable: <reason>" when something is known to stop recognition
// here (OcrEngineLoader::unavailableReason), else empty. Any thread.
QString unavailableText();

// Traces why recognition cannot work here, when something is known to stop it. The trace
// says it once a run: here (only while the trace is on), or when an engine fails to load
// during a recognition.
void traceIfUnavailable();

// The English text in the clip's image. The image is the first blob with data of the
// first of PNG, JPEG, HEIC, HEIF and TIFF (in that order) that has one, decoded with its
// EXIF orientation applied and scaled down, when needed, to `maxDecodedSide` pixels on its
// longer side. The text is the recognised lines in reading order joined by LF, trimmed of
// whitespace at both ends and cut to its first `maxCharacters` characters. None, with a
// trace line, when no blob is an image with data, the image has more than `maxPixels`
// pixels or no size it tells before decoding, does not decode, no engine can be created
// (traced once, see `unavailableText`), recognition fails or runs
// past `deadline`, or it finds no line of text.
//
// Synchronous and slow: call it on the recognition queue, never on the main thread. It
// uses the calling thread's own engine (OcrEngineLoader), so calls on one thread reuse it.
std::optional<QString> recognizedText(const QList<ContentBlob>& blobs);

}  // namespace ImageOCR
