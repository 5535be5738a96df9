#include "app/ocr/ImageOCR.h"

#include "app/common/CaptureLog.h"
#include "app/ocr/OcrEngineLoader.h"
#include "core/ClipBuilder.h"
#include "core/Graphemes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringList>

namespace {

// The clip's type identifiers in blob order, as a bracketed list of quoted strings.
QString quotedTypes(const QList<ContentBlob>& blobs) {
    QStringList types;
    for (const ContentBlob& blob : blobs) {
        types << blob.type;
    }
    return CaptureLog::quotedList(types);
}

QImage decode(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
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

Result<QStringList> recognizeLines(const QImage& image) {
    const Result<OcrEngine*> engine = OcrEngineLoader::engineForCurrentThread();
    if (!engine)
        return std::unexpected(engine.error());
    return (*engine)->recognizeLines(greyOnWhite(image));
}

}  // namespace

namespace ImageOCR {

std::optional<QString> recognizedText(const QList<ContentBlob>& blobs) {
    const std::optional<ContentBlob> blob = ClipBuilder::imageBlob(blobs);
    if (!blob) {
        CaptureLog::debug([&] { return "ocr: no image blob among " + quotedTypes(blobs); });
        return std::nullopt;
    }
    const QImage image = decode(blob->data);
    if (image.isNull()) {
        CaptureLog::debug([&] {
            return QStringLiteral("ocr: could not decode %1 (%2 bytes)")
                .arg(blob->type)
                .arg(blob->data.size());
        });
        return std::nullopt;
    }
    const Result<QStringList> lines = recognizeLines(image);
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
