#include "app/ocr/ImageOCR.h"

#include "app/common/CaptureLog.h"
#include "app/ocr/OcrEngineLoader.h"
#include "core/ClipBuilder.h"
#include "core/Graphemes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <atomic>

namespace {

// The clip's type identifiers in blob order, as a bracketed list of quoted strings.
QString quotedTypes(const QList<ContentBlob>& blobs) {
    QStringList types;
    for (const ContentBlob& blob : blobs) {
        types << blob.type;
    }
    return CaptureLog::quotedList(types);
}

// The blob's image as it is recognised: turned upright, and scaled down to at most
// maxDecodedSide pixels on its longer side. The size is checked before anything is
// decoded; an image with more than maxPixels pixels, or none it tells, is not decoded.
// Fails with the trace line that says why.
Result<QImage> decodeForRecognition(const ContentBlob& blob) {
    const auto couldNotDecode = [&] {
        return std::unexpected(Error(QStringLiteral("ocr: could not decode %1 (%2 bytes)")
                                         .arg(blob.type)
                                         .arg(blob.data.size())));
    };
    QBuffer buffer;
    buffer.setData(blob.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return couldNotDecode();
    if (int64_t(size.width()) * size.height() > ImageOCR::maxPixels) {
        return std::unexpected(
            Error(QStringLiteral("ocr: skipped %1 of %2x%3 (more than %4 pixels)")
                      .arg(blob.type)
                      .arg(size.width())
                      .arg(size.height())
                      .arg(ImageOCR::maxPixels)));
    }
    if (std::max(size.width(), size.height()) > ImageOCR::maxDecodedSide) {
        const int side = ImageOCR::maxDecodedSide;
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    QImage image = reader.read();
    if (image.isNull())
        return couldNotDecode();
    return image;
}

// The engine reads 8-bit grey. Transparent pixels become white, so dark text on a
// transparent background (a copied image of a window or a logo) stays readable.
QImage greyOnWhite(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

std::atomic<bool> unavailabilityTraced{false};

void traceUnavailable(const QString& reason) {
    if (!unavailabilityTraced.exchange(true))
        CaptureLog::debug([&] { return "ocr: text recognition is unavailable: " + reason; });
}

}  // namespace

namespace ImageOCR {

QString unavailableText() {
    const QString reason = OcrEngineLoader::unavailableReason();
    if (reason.isEmpty())
        return {};
    return QCoreApplication::translate("ImageOCR", "Text recognition is unavailable: %1")
        .arg(reason);
}

void traceIfUnavailable() {
    // The check reads the file system; a run without the trace needs none of it.
    if (!CaptureLog::enabled())
        return;
    if (const QString reason = OcrEngineLoader::unavailableReason(); !reason.isEmpty())
        traceUnavailable(reason);
}

std::optional<QString> recognizedText(const QList<ContentBlob>& blobs) {
    const std::optional<ContentBlob> blob = ClipBuilder::imageBlob(blobs);
    if (!blob) {
        CaptureLog::debug([&] { return "ocr: no image blob among " + quotedTypes(blobs); });
        return std::nullopt;
    }
    const Result<QImage> decoded = decodeForRecognition(*blob);
    if (!decoded) {
        CaptureLog::debug([&] { return decoded.error().message; });
        return std::nullopt;
    }
    const Result<OcrEngine*> engine = OcrEngineLoader::engineForCurrentThread();
    if (!engine) {
        traceUnavailable(engine.error().message);
        return std::nullopt;
    }
    const QImage& image = *decoded;
    const Result<QStringList> lines = (*engine)->recognizeLines(greyOnWhite(image), deadline);
    if (!lines) {
        CaptureLog::debug([&] { return "ocr: perform threw " + lines.error().message; });
        return std::nullopt;
    }
    if (lines->isEmpty()) {
        CaptureLog::debug([&] {
            return QStringLiteral("ocr: 0 observations for %1x%2")
                .arg(image.width())
                .arg(image.height());
        });
        return std::nullopt;
    }
    // The engine gives no blank lines, so the text is never empty.
    return Graphemes::truncated(lines->join(u'\n').trimmed(), maxCharacters);
}

}  // namespace ImageOCR
