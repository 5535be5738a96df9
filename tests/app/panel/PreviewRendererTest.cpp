/*
 * Tests the drawing side of previews. PreviewRenderer turns one representation or a file URL into
 * a PreviewPage in image, text or file mode, and PreviewHtmlBounds decides whether HTML may be
 * laid out at all. Calls go straight to the static functions with a default Style and an IconTheme
 * that has no name or folders. The data is built in memory with TestImages and QPdfWriter, or
 * written into a temporary root. pixelsOf counts pixels near a colour, so drawn pages are checked
 * without exact pixel comparison.
 */
#include "app/panel/PreviewContent.h"
#include "app/panel/PreviewHtmlBounds.h"
#include "app/panel/PreviewRenderer.h"
#include "platform/xdg/IconTheme.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

using Format = PreviewRepresentation::Format;
using Mode = PreviewPage::Mode;

// Only format, extension and data are supplied; the type string stays empty.
PreviewRepresentation representation(Format format, const QString& extension, QByteArray data) {
    return {format, QString(), extension, std::move(data)};
}

// One A4 page filled entirely with blue, so a good render is mostly blue and keeps a 297:210
// height-to-width ratio.
QByteArray onePagePdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::blue);
    // Ending the painter finishes the PDF into the buffer before the bytes are returned.
    painter.end();
    return bytes;
}

// Tables `depth` deep with `text` in the innermost cell.
QByteArray nestedTables(int depth, const QByteArray& text = "x") {
    // For depth 2 and "x": <table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>.
    return QByteArray("<table><tr><td>").repeated(depth) + text +
           QByteArray("</td></tr></table>").repeated(depth);
}

// Each channel must be within 39 of the colour, which allows for anti-aliasing. For example, (30,
// 0, 250) counts as blue, with differences of 30, 0 and 5.
int pixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    // Converting to RGB32 first makes pixelColor behave the same whatever format the image came
    // in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) < 40 &&
                     std::abs(c.green() - colour.green()) < 40 &&
                     std::abs(c.blue() - colour.blue()) < 40;
        }
    }
    return count;
}

class PreviewRendererTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    // Returns the file's full path even if opening failed; the failure is recorded by EXPECT.
    QString file(const QString& name, const QByteArray& content) const {
        QFile out(root_.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return out.fileName();
    }

    QTemporaryDir root_;
    IconTheme icons_{QString(), {}, {}};
    PreviewRenderer::Style style_;
};

// PNG stays in image mode at its own 300×200 size, and its MIME type comes with it.
TEST_F(PreviewRendererTest, DrawsEachFormatOrRefusesIt) {
    const auto png = PreviewRenderer::render(
        representation(Format::image, "png", TestImages::solid(QSize(300, 200), Qt::red)), style_);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->mode, Mode::image);
    EXPECT_EQ(png->image.size(), QSize(300, 200));
    EXPECT_EQ(png->mimeType, "image/png");

    const auto pdf =
        PreviewRenderer::render(representation(Format::pdf, "pdf", onePagePdf()), style_);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->mode, Mode::image);
    // The width is documentWidth, and the height follows A4's ratio. For a width of 600, integer
    // arithmetic gives 848; two pixels of slack allow for rounding.
    EXPECT_EQ(pdf->image.width(), style_.documentWidth);
    EXPECT_NEAR(pdf->image.height(), style_.documentWidth * 297 / 210, 2);
    // More than half the page must be blue, which shows that the page's content was drawn.
    EXPECT_GT(pixelsOf(pdf->image, Qt::blue), pdf->image.width() * pdf->image.height() / 2);
    EXPECT_EQ(pdf->mimeType, "application/pdf");

    // RTF becomes text mode: the font table disappears and \par becomes a newline.
    const auto rtf = PreviewRenderer::render(
        representation(Format::rtf, "rtf", "{\\rtf1{\\fonttbl{\\f0 Times;}}Hello\\par world}"),
        style_);
    ASSERT_TRUE(rtf);
    EXPECT_EQ(rtf->mode, Mode::text);
    EXPECT_EQ(rtf->text, "Hello\nworld");

    const auto text =
        PreviewRenderer::render(representation(Format::plainText, "txt", "plain"), style_);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "plain");
    EXPECT_EQ(text->mimeType, "text/plain");

    // Broken data in each format gives no page at all, never an empty one.
    EXPECT_FALSE(PreviewRenderer::render(representation(Format::image, "png", "broken"), style_));
    EXPECT_FALSE(
        PreviewRenderer::render(representation(Format::pdf, "pdf", "%PDF-1.4 broken"), style_));
    EXPECT_FALSE(PreviewRenderer::render(representation(Format::rtf, "rtf", "not rtf"), style_));
}

// HTML is drawn as a page, and nothing it points at is loaded: not even an image on disk.
TEST_F(PreviewRendererTest, HtmlIsDrawnWithoutLoadingWhatItRefersTo) {
    // The red image really exists on disk, so any red pixel would show that the page loaded it.
    const QString red = file("red.png", TestImages::solid(QSize(80, 80), Qt::red));
    const QByteArray html = "<html><body style=\"background-image: url('file://" + red.toUtf8() +
                            "')\"><h1>Heading</h1><p>Some <b>bold</b> text.</p>"
                            "<img src=\"file://" +
                            red.toUtf8() +
                            "\" width=80 height=80>"
                            "<img src=\"https://example.invalid/x.png\"></body></html>";
    // The HTML points at the red image twice, as a background and as an img, and also names a
    // remote image.
    const auto page = PreviewRenderer::render(representation(Format::html, "html", html), style_);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mode, Mode::image);
    EXPECT_EQ(page->image.width(), style_.documentWidth);
    EXPECT_EQ(page->mimeType, "text/html");
    // Black pixels show that the heading and text were drawn; zero red pixels show that neither
    // reference to the local image was followed.
    EXPECT_GT(pixelsOf(page->image, Qt::black), 20);
    EXPECT_EQ(pixelsOf(page->image, Qt::red), 0);
}

// The file is shown by its content: the PNG keeps its 64×48 size and MIME type.
TEST_F(PreviewRendererTest, AFileIsShownByWhatItHolds) {
    const QString image = file("photo.png", TestImages::solid(QSize(64, 48), Qt::green));
    const PreviewPage imagePage =
        PreviewRenderer::renderFile(QUrl::fromLocalFile(image), icons_, style_);
    EXPECT_EQ(imagePage.mode, Mode::image);
    EXPECT_EQ(imagePage.image.size(), QSize(64, 48));
    EXPECT_EQ(imagePage.mimeType, "image/png");

    // 200 KiB of one-byte characters is cut to maxFileTextBytes, so bytes and characters agree
    // here.
    const QString notes = file("notes.txt", QByteArray(200 * 1024, 'n'));
    const PreviewPage textPage =
        PreviewRenderer::renderFile(QUrl::fromLocalFile(notes), icons_, style_);
    EXPECT_EQ(textPage.mode, Mode::text);
    EXPECT_EQ(textPage.text.size(), PreviewContent::maxFileTextBytes);

    // The length 12 is given explicitly because the literal holds NUL bytes, which would otherwise
    // end it at its first byte.
    const QString archive =
        file("data.bin", QByteArray("\x00\x01\x02\x03\xff\xfe\x00\x00zzzz", 12));
    const PreviewPage filePage =
        PreviewRenderer::renderFile(QUrl::fromLocalFile(archive), icons_, style_);
    // Neither text nor image, so file mode is used: the name, the size as "12 bytes", and an icon
    // that is not null even with an empty icon theme.
    EXPECT_EQ(filePage.mode, Mode::file);
    EXPECT_EQ(filePage.fileName, "data.bin");
    EXPECT_EQ(filePage.fileDetail, "12 bytes");
    EXPECT_FALSE(filePage.image.isNull());
}

// A file that is not a regular file, or is gone, is shown by name and never read.
TEST_F(PreviewRendererTest, AFifoOrAMissingFileIsNotRead) {
    // A FIFO carries the .txt name, yet it is shown only by name with an empty detail. Reading it
    // would block while no writer is present.
    const QString fifo = root_.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const PreviewPage pipe = PreviewRenderer::renderFile(QUrl::fromLocalFile(fifo), icons_, style_);
    EXPECT_EQ(pipe.mode, Mode::file);
    EXPECT_EQ(pipe.fileName, "pipe.txt");
    EXPECT_EQ(pipe.fileDetail, "");
    // A missing file still gets a MIME type from its .pdf extension.
    const PreviewPage gone = PreviewRenderer::renderFile(
        QUrl::fromLocalFile(root_.filePath("gone.pdf")), icons_, style_);
    EXPECT_EQ(gone.mode, Mode::file);
    EXPECT_EQ(gone.fileName, "gone.pdf");
    EXPECT_EQ(gone.mimeType, "application/pdf");
}

// Tables inside tables take twice as long per level to lay out: past the bounds on depth,
// cells, size and weighted size the HTML is not laid out at all (the preview shows text
// instead).
TEST_F(PreviewRendererTest, HtmlPastTheLayoutBoundsIsNotDrawn) {
    using PreviewHtmlBounds::maxTableCells;
    using PreviewHtmlBounds::maxTableDepth;
    // The cases imply that content length is weighted by 2 per table level, so by 16 at four
    // levels. maxWork / 16 - 1000 fits because the four tables add only 132 bytes of tags, while
    // one byte past maxWork / 16 does not.
    constexpr qint64 maxWork = PreviewHtmlBounds::maxLayoutWork;
    const QByteArray cell = "<td>c</td>";
    // The cases show how depth is counted. Tag names match in any case, unclosed tables still
    // count, sibling tables do not add depth, tables in a comment are ignored, names such as
    // tablex are not tables, and a th counts as a cell.
    const struct {
        const char* name;
        QByteArray html;
        bool fits;
    } cases[] = {
        {"deepest allowed", nestedTables(maxTableDepth), true},
        {"one level deeper", nestedTables(maxTableDepth + 1), false},
        {"25 levels", nestedTables(25), false},
        {"upper case", nestedTables(maxTableDepth + 1).toUpper(), false},
        {"left open", QByteArray("<TABLE border=1><tr><td>").repeated(maxTableDepth + 1), false},
        {"side by side", nestedTables(maxTableDepth).repeated(40), true},
        {"in a comment", "<!--" + nestedTables(25) + "-->" + nestedTables(2), true},
        {"names that only begin alike", QByteArray("<tablex><thead><tbody>").repeated(50), true},
        {"most cells", "<table><tr>" + cell.repeated(maxTableCells) + "</tr></table>", true},
        {"one cell more", "<table><tr>" + cell.repeated(maxTableCells) + "<th>h</th></tr></table>",
         false},
        {"long, in four tables", nestedTables(4, QByteArray(maxWork / 16 - 1000, 'a')), true},
        {"longer, in four tables", nestedTables(4, QByteArray(maxWork / 16 + 1, 'a')), false},
        {"largest", QByteArray(PreviewHtmlBounds::maxBytes, 'a'), true},
        {"one byte larger", QByteArray(PreviewHtmlBounds::maxBytes + 1, 'a'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewHtmlBounds::fitsLayout(c.html), c.fits) << c.name;
    }
    // Past the bounds, render gives no page at all rather than spending time on layout.
    EXPECT_FALSE(
        PreviewRenderer::render(representation(Format::html, "html", nestedTables(25)), style_));
    // At the deepest allowed level the page is drawn, and its bold text shows as black pixels.
    const auto fits = PreviewRenderer::render(
        representation(Format::html, "html", nestedTables(maxTableDepth, "<b>deep</b>")), style_);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->mode, Mode::image);
    EXPECT_GT(pixelsOf(fits->image, Qt::black), 20);
}

// The source shown instead of a drawing: HTML as its markup in its own character set, plain
// text as UTF-8, both cut.
TEST_F(PreviewRendererTest, TheSourceIsShownAsText) {
    // renderSource decodes HTML by its own meta charset, so the single byte \xe9 in ISO-8859-1
    // becomes é instead of a replacement character.
    const PreviewPage html = PreviewRenderer::renderSource(
        representation(Format::html, "html",
                       "<meta charset=\"iso-8859-1\"><table><tr><td>caf\xe9</td></tr></table>"));
    EXPECT_EQ(html.mode, Mode::text);
    EXPECT_EQ(html.text,
              QString::fromUtf8(
                  "<meta charset=\"iso-8859-1\"><table><tr><td>caf\u00e9</td></tr></table>"));
    EXPECT_EQ(html.mimeType, "text/html");
    // Plain text nine characters over the limit is cut to maxTextChars.
    const PreviewPage text = PreviewRenderer::renderSource(representation(
        Format::plainText, "txt", QByteArray(PreviewContent::maxTextChars + 9, 't')));
    EXPECT_EQ(text.text.size(), PreviewContent::maxTextChars);
    EXPECT_EQ(text.mimeType, "text/plain");
}

}  // namespace
