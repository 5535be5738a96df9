/*
 * Turns clip bytes or a local file into a PreviewPage. `render` tries one representation and
 * returns none when it cannot be drawn, `renderSource` always yields text, and `renderFile` sniffs
 * a file's first bytes to pick an image, text or icon page. HTML goes through PreviewHtmlBounds
 * before it is laid out into a SealedDocument, and PDFs and images are size-checked before they
 * are parsed. Every page carries a MIME type for the "Open in" label.
 */
#include "app/panel/PreviewRenderer.h"

#include "app/common/FileSizeText.h"
#include "app/panel/PreviewContent.h"
#include "app/panel/PreviewHtmlBounds.h"
#include "app/panel/RtfText.h"
#include "core/FileDescriptor.h"
#include "platform/xdg/FileIconRenderer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QStringDecoder>
#include <QTextDocument>
#include <cerrno>

namespace PreviewRenderer {
namespace {

// A document that loads nothing it refers to.
class SealedDocument : public QTextDocument {
protected:
    // An empty variant for every resource, so images, style sheets and the like referred to by the
    // HTML are not loaded, and the document is drawn without them.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Matches a name made up as "clip.<extension>" by extension alone; an unknown extension yields the
// database's default type.
QString mimeTypeForExtension(const QString& extension) {
    return QMimeDatabase()
        .mimeTypeForFile(QStringLiteral("clip.") + extension, QMimeDatabase::MatchExtension)
        .name();
}

PreviewPage imagePage(QImage image, QString mimeType) {
    PreviewPage page;
    page.mode = PreviewPage::Mode::image;
    page.image = std::move(image);
    page.mimeType = std::move(mimeType);
    return page;
}

PreviewPage textPage(QString text, QString mimeType) {
    PreviewPage page;
    page.mode = PreviewPage::Mode::text;
    page.text = std::move(text);
    page.mimeType = std::move(mimeType);
    return page;
}

QString decodeHtml(const QByteArray& html) {
    // Picks the charset from a BOM or a declared charset in the HTML, and falls back to UTF-8 when
    // none is valid.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8);
    }
    return decoder(html);
}

QImage drawHtml(const QByteArray& html, const Style& style) {
    // Checked on the raw bytes before decoding, so HTML past the bounds is never laid out.
    if (!PreviewHtmlBounds::fitsLayout(html)) {
        return {};
    }
    SealedDocument document;
    document.setHtml(decodeHtml(html));
    document.setDocumentMargin(12);
    document.setTextWidth(style.documentWidth);
    const qreal ratio = style.devicePixelRatio;
    // For example, a layout 500.3 logical pixels tall at ratio 2 gives ceil(1000.6) = 1001 device
    // pixels, capped at maxDocumentHeight.
    const int height = std::min(qCeil(document.size().height() * ratio), maxDocumentHeight);
    // At least one pixel tall, so an empty document still gives a non-null image, which render
    // treats as drawn.
    QImage image(qCeil(style.documentWidth * ratio), std::max(height, 1),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Scaling lets the layout paint in logical pixels while the image holds device pixels.
    painter.scale(ratio, ratio);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    // The clip is in logical pixels, so at the height cap the layout is cut at the image's bottom
    // edge.
    context.clip = QRectF(0, 0, style.documentWidth, height / ratio);
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    return image;
}

QImage drawPdf(const QByteArray& pdf, const Style& style) {
    // Oversized PDFs are refused before any parsing.
    if (pdf.size() > PreviewContent::maxImageBytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    // A whole document in memory loads at once; one still loading is not drawn.
    document.load(&buffer);
    // A document that fails to load, or one with no pages, gives a null image, and render then
    // returns none.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
        return {};
    }
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty()) {
        return {};
    }
    // Laid out like a document: the page's width is the document width; a tall page is cut.
    const qreal width = style.documentWidth * style.devicePixelRatio;
    // For example, width 600 at ratio 2 gives 1200 device pixels; a page of 595 by 842 points then
    // gets a height of ceil(1200 * 842 / 595) = ceil(1698.15) = 1699. The height is clamped
    // between 1 and maxDocumentHeight.
    const QSize size(qCeil(width), std::clamp(qCeil(width * points.height() / points.width()), 1,
                                              maxDocumentHeight));
    QImage page = document.render(0, size);
    if (page.isNull()) {
        return {};
    }
    // Pages without a background of their own are paper-white, not transparent.
    QImage paper(page.size(), QImage::Format_ARGB32_Premultiplied);
    paper.fill(Qt::white);
    // Drawing the page over white fills every transparent pixel with white.
    QPainter(&paper).drawImage(0, 0, page);
    return paper;
}

// Up to `limit` bytes of the regular file open as `fd`.
QByteArray readUpTo(int fd, qint64 limit) {
    // The buffer is allocated at full size up front and then truncated to the bytes actually read;
    // a limit of 0 yields an empty array.
    QByteArray bytes(limit, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(limit - filled));
        // An interrupted read is retried. End of file or any other error stops the loop and keeps
        // the bytes read so far.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

PreviewPage filePage(const QString& path, const QString& name, std::optional<qint64> size,
                     const QString& mimeType, const IconTheme& icons) {
    PreviewPage page;
    page.mode = PreviewPage::Mode::file;
    page.fileName = name;
    // An unknown size leaves the detail empty.
    page.fileDetail = size ? FileSizeText::text(*size) : QString();
    page.mimeType = mimeType;
    // With no icon, the page image stays null and pictureSource gives no picture.
    if (const std::optional<QByteArray> icon = FileIconRenderer::iconPNG(icons, path)) {
        page.image = QImage::fromData(*icon, "PNG");
    }
    return page;
}

}  // namespace

std::optional<PreviewPage> render(const PreviewRepresentation& representation, const Style& style) {
    // The type follows the representation's extension, not its bytes.
    const QString mimeType = mimeTypeForExtension(representation.extension);
    switch (representation.format) {
        case PreviewRepresentation::Format::image:
        case PreviewRepresentation::Format::pdf: {
            // Images are decoded within pictureBounds; PDFs take their first page at the document
            // width.
            QImage image =
                representation.format == PreviewRepresentation::Format::image
                    ? PreviewContent::decodeImage(representation.data, style.pictureBounds)
                    : drawPdf(representation.data, style);
            if (image.isNull()) {
                return std::nullopt;
            }
            return imagePage(std::move(image), mimeType);
        }
        case PreviewRepresentation::Format::rtf: {
            std::optional<QString> text = RtfText::plainText(representation.data);
            if (!text) {
                return std::nullopt;
            }
            return textPage(std::move(*text), mimeType);
        }
        case PreviewRepresentation::Format::html: {
            QImage image = drawHtml(representation.data, style);
            if (image.isNull()) {
                return std::nullopt;
            }
            return imagePage(std::move(image), mimeType);
        }
        case PreviewRepresentation::Format::plainText:
            return textPage(PreviewContent::decodeText(representation.data), mimeType);
    }
    // Reached only for a value outside the enum's listed cases.
    return std::nullopt;
}

PreviewPage renderSource(const PreviewRepresentation& representation) {
    const QString mimeType = mimeTypeForExtension(representation.extension);
    if (representation.format != PreviewRepresentation::Format::html) {
        return textPage(PreviewContent::decodeText(representation.data), mimeType);
    }
    // UTF-8 uses at most four bytes per character, so this many bytes hold at least maxTextChars
    // characters when the text is UTF-8. The decoded text is then cut to exactly that many.
    const QByteArrayView head =
        QByteArrayView(representation.data)
            .first(std::min(representation.data.size(), PreviewContent::maxTextChars * 4));
    return textPage(decodeHtml(head.toByteArray()).left(PreviewContent::maxTextChars), mimeType);
}

PreviewPage renderFile(const QUrl& url, const IconTheme& icons, const Style& style) {
    // A URL that is not a local file gives an empty path. It opens nothing, so the page shows the
    // name's icon with a type guessed from the extension.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    const QString name = QFileInfo(url.path()).fileName();
    const QMimeDatabase mimes;
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, and fstat on the open descriptor
    // checks the type of the very file that will be read.
    const FileDescriptor fd(path.isEmpty() ? -1
                                           : ::open(QFile::encodeName(path).constData(),
                                                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return filePage(path, name, std::nullopt,
                        mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name(), icons);
    }
    // The first bytes serve both for sniffing the type and as the text shown for text files.
    const QByteArray head = readUpTo(fd.get(), PreviewContent::maxFileTextBytes);
    const QMimeType type = mimes.mimeTypeForFileNameAndData(name, head);
    // The size from fstat is checked before the rest is read. The read carries on from where the
    // first bytes stopped, so `whole` never goes past maxImageBytes.
    if (type.name().startsWith(QStringLiteral("image/")) &&
        status.st_size <= PreviewContent::maxImageBytes) {
        const QByteArray whole =
            head + readUpTo(fd.get(), PreviewContent::maxImageBytes - head.size());
        QImage image = PreviewContent::decodeImage(whole, style.pictureBounds);
        // When decoding fails, the file falls through to the text or file page.
        if (!image.isNull()) {
            return imagePage(std::move(image), type.name());
        }
    }
    // inherits covers every type derived from text/plain, not just text/plain itself.
    if (type.inherits(QStringLiteral("text/plain"))) {
        return textPage(PreviewContent::decodeText(head), type.name());
    }
    return filePage(path, name, status.st_size, type.name(), icons);
}

}  // namespace PreviewRenderer
