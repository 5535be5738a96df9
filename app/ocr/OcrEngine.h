#pragma once

#include "core/Error.h"

#include <QImage>
#include <QStringList>
#include <chrono>
#include <memory>

// A text recognizer for one thread. The implementation lives in the recognition module
// (libbrimwell_ocr.so, which carries Tesseract) and is reached only through
// OcrEngineLoader. An engine is not thread-safe: use it on the thread that created it.
class OcrEngine {
public:
    virtual ~OcrEngine() = default;

    // Recognises English text in `image` (Format_Grayscale8): the best string of every
    // text line, in reading order, without line breaks. Lines the engine found but read as
    // nothing, or as only spaces, are left out, so an image without text gives an empty
    // list. Fails when the engine itself fails, and when the recognition is still running
    // once `deadline` has passed (it is then stopped, so a crafted image cannot hold the
    // recognition queue).
    virtual Result<QStringList> recognizeLines(const QImage& image,
                                               std::chrono::milliseconds deadline) = 0;
};

// The module's one exported function, looked up by name: creates an engine whose model
// data ("eng.traineddata") is in the folder `tessdataPath`, or, when the path is empty,
// wherever Tesseract looks by default.
using CreateOcrEngineFunction = Result<std::unique_ptr<OcrEngine>> (*)(const QString& tessdataPath);
inline constexpr const char* createOcrEngineSymbol = "brimwellCreateOcrEngine";
