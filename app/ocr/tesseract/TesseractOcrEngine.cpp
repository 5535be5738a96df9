// The recognition module: the only code that touches Tesseract. It is built as its own
// shared object, loaded by OcrEngineLoader on first use, and exports one function,
// brimwellCreateOcrEngine (see OcrEngine.h).

#include "app/ocr/OcrEngine.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Tesseract's LSTM engine with the English model, its dictionaries on (the language
// correction of the word beam search) and automatic page segmentation.
class TesseractOcrEngine final : public OcrEngine {
public:
    Result<void> open(const QString& tessdataPath);
    Result<QStringList> recognizeLines(const QImage& image,
                                       std::chrono::milliseconds deadline) override;

private:
    tesseract::TessBaseAPI api_;
    bool singleThreaded_ = true;
};

Result<void> TesseractOcrEngine::open(const QString& tessdataPath) {
    // Tesseract prints progress notes ("Estimating resolution as ...") to standard error,
    // which is where the app's own trace goes; its failures come back as return codes.
    api_.SetVariable("debug_file", "/dev/null");
    const QByteArray path = tessdataPath.toLocal8Bit();
    if (api_.Init(path.isEmpty() ? nullptr : path.constData(), "eng", tesseract::OEM_LSTM_ONLY) !=
        0) {
        const QString where =
            tessdataPath.isEmpty() ? QStringLiteral("Tesseract's default folder") : tessdataPath;
        return std::unexpected(
            Error(QStringLiteral("Tesseract could not load eng.traineddata from %1").arg(where)));
    }
    api_.SetPageSegMode(tesseract::PSM_AUTO);
    singleThreaded_ = std::getenv("OMP_THREAD_LIMIT") == nullptr;
    return {};
}

QString lineText(const char* utf8) {
    QString text = QString::fromUtf8(utf8);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

Result<QStringList> TesseractOcrEngine::recognizeLines(const QImage& image,
                                                       std::chrono::milliseconds deadline) {
    if (image.format() != QImage::Format_Grayscale8 || image.isNull())
        return std::unexpected(Error(QStringLiteral("the image is not 8-bit grey")));
    // Tesseract spreads each text line over several OpenMP threads. On a machine with few
    // cores that makes a recognition several times slower (the threads spin waiting for
    // each other) and takes the cores the user is working with. The OpenMP runtime reads
    // OMP_THREAD_LIMIT only when it loads, and it loads with the process (Qt's hashing
    // library uses it), long before this module; so instead the parallel regions run on
    // this thread alone (no level of them is active). A user who sets OMP_THREAD_LIMIT
    // gets the runtime's own behaviour.
    if (singleThreaded_)
        omp_set_max_active_levels(0);
    api_.SetImage(image.constBits(), image.width(), image.height(), 1,
                  static_cast<int>(image.bytesPerLine()));
    // Tesseract checks its monitor's deadline between words and then gives up on the rest.
    tesseract::ETEXT_DESC monitor;
    monitor.set_deadline_msecs(static_cast<int32_t>(
        std::clamp<int64_t>(deadline.count(), 1, std::numeric_limits<int32_t>::max())));
    const int status = api_.Recognize(&monitor);
    if (monitor.deadline_exceeded()) {
        api_.Clear();
        return std::unexpected(
            Error(QStringLiteral("recognition took longer than %1 ms").arg(deadline.count())));
    }
    if (status != 0) {
        api_.Clear();
        return std::unexpected(Error(QStringLiteral("Tesseract failed to recognise the image"),
                                     ErrorDomain::ocr, status));
    }
    QStringList lines;
    const std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    if (it) {
        do {
            const std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!utf8)
                continue;
            // A line read as nothing but spaces (a rule or a speck taken for text) adds
            // only a blank line.
            QString text = lineText(utf8.get());
            if (!text.trimmed().isEmpty())
                lines.append(std::move(text));
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    // Drop the page and its results: the engine stays loaded for the next image, the
    // pixels and layout of this one need not.
    api_.Clear();
    return lines;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Result<std::unique_ptr<OcrEngine>>
brimwellCreateOcrEngine(const QString& tessdataPath) {
    auto engine = std::make_unique<TesseractOcrEngine>();
    if (auto opened = engine->open(tessdataPath); !opened)
        return std::unexpected(opened.error());
    return engine;
}

static_assert(std::is_same_v<decltype(&brimwellCreateOcrEngine), CreateOcrEngineFunction>,
              "the exported function must match what OcrEngineLoader looks up");
