/*
 * Tests ImageOCR::recognizedText on images drawn at run time. It picks an image blob from copied
 * content, decodes it, runs text recognition and returns the lines joined by LF, or returns
 * nothing and writes one trace line saying why. Helpers render text with QPainter, wrap prose into
 * lines and tag a JPEG with an orientation, and recognize turns tracing on and keeps only the
 * bracketed trace lines. Other tests cover the length cap, one engine per thread from
 * OcrEngineLoader, where the model folder is found, and how many threads recognition leaves
 * behind, checked in child processes.
 */
#include "app/common/CaptureLog.h"
#include "app/common/SerialQueue.h"
#include "app/ocr/ImageOCR.h"
#include "app/ocr/OcrEngineLoader.h"
#include "core/PasteboardTypes.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ostream>

// Lets googletest print QString values as quoted text in failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace types = PasteboardTypes;

// Black text, one string per line, as a screenshot of a text view would show it.
QImage renderLines(const QStringList& lines, int pixelSize = 28, QColor background = Qt::white) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int margin = 40;
    // Lines are spaced at one and a half times the font height. For example, a 32-pixel height
    // gives rows 48 pixels apart, which leaves a clear gap between lines.
    const int lineHeight = metrics.height() * 3 / 2;
    QImage image(
        width + 2 * margin, static_cast<int>(lines.size()) * lineHeight + 2 * margin,
        background.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + i * lineHeight + metrics.ascent(), lines[i]);
    return image;
}

// A JPEG as a camera writes it: an EXIF block whose orientation tag (3: turned by 180°)
// tells viewers how to show the stored rows.
QByteArray jpegTurnedUpsideDown(const QImage& image) {
    const QByteArray exif(
        "\xFF\xE1\x00\x22"                  // APP1, 34 bytes
        "Exif\x00\x00"                      //
        "MM\x00\x2A\x00\x00\x00\x08"        // big-endian TIFF header, IFD at 8
        "\x00\x01"                          // one entry:
        "\x01\x12\x00\x03\x00\x00\x00\x01"  // orientation, SHORT, count 1,
        "\x00\x03\x00\x00"                  // value 3
        "\x00\x00\x00\x00",                 // no next IFD
        36);
    // The pixel rows are stored turned by 180 degrees, so the text reads upright only when the
    // orientation tag is honoured.
    const QByteArray stored =
        TestImages::encoded(image.transformed(QTransform().rotate(180)), "jpeg");
    return stored.left(2) + exif + stored.mid(2);  // right after the start-of-image marker
}

// Runs a recognition and returns its result with the trace lines written meanwhile (other
// lines on standard error, such as an image decoder's warning, are left out).
struct Recognition {
    std::optional<QString> text;
    QString trace;
};

Recognition recognize(const QList<ContentBlob>& blobs) {
    // The tracing switch is saved and restored, so each call leaves it as it found it.
    const bool tracing = CaptureLog::enabled();
    CaptureLog::setEnabled(true);
    testing::internal::CaptureStderr();
    Recognition result;
    // The trace is turned back off only after recognition returns, so every line it writes is
    // captured.
    result.text = ImageOCR::recognizedText(blobs);
    CaptureLog::setEnabled(tracing);
    const QStringList written =
        QString::fromStdString(testing::internal::GetCapturedStderr()).split(u'\n');
    for (const QString& line : written) {
        // Trace lines begin with the bracketed timestamp. Other output on standard error does not,
        // and is dropped.
        if (line.startsWith(u'['))
            result.trace += line + u'\n';
    }
    return result;
}

const QStringList threeLines = {QStringLiteral("The quick brown fox"),
                                QStringLiteral("jumps over the lazy dog"),
                                QStringLiteral("Pack my box with five dozen jugs")};

TEST(ImageOCRTest, ThreeLinesOfTextComeBackAsThreeLinesJoinedByLF) {
    const Recognition result =
        recognize({ContentBlob(types::png, TestImages::encoded(renderLines(threeLines), "png"))});
    ASSERT_TRUE(result.text.has_value()) << qPrintable(result.trace);
    EXPECT_EQ(*result.text, threeLines.join(u'\n'));
    // A successful recognition writes no trace at all.
    EXPECT_EQ(result.trace, QString());
}

// Each case is one way a copied image reaches the recognizer; all must read the same text.
TEST(ImageOCRTest, ReadsTheImageBlobOfTheFirstTypePresentWithData) {
    const QImage image = renderLines({QStringLiteral("Meeting notes for Friday")});
    const QImage other = renderLines({QStringLiteral("Wrong picture")});
    const QImage transparent =
        renderLines({QStringLiteral("Meeting notes for Friday")}, 28, Qt::transparent);
    struct Case {
        const char* name;
        QList<ContentBlob> blobs;
    };
    // Only `image` carries the expected text, and `other` would read "Wrong picture". The blobs
    // are listed in an order different from the chosen one: png wins although it comes last, and
    // jpeg wins over an earlier tiff. So the choice follows the type preference png, jpeg, tiff,
    // skipping empty data.
    const QList<Case> cases = {
        {"png before jpeg and tiff",
         {ContentBlob(types::tiff, TestImages::encoded(other, "tiff")),
          ContentBlob(types::jpeg, TestImages::encoded(other, "jpeg")),
          ContentBlob(types::png, TestImages::encoded(image, "png"))}},
        {"empty png passed over for jpeg",
         {ContentBlob(types::png, QByteArray()),
          ContentBlob(types::tiff, TestImages::encoded(other, "tiff")),
          ContentBlob(types::jpeg, TestImages::encoded(image, "jpeg"))}},
        {"tiff when nothing else",
         {ContentBlob(types::plainText, "Meeting notes"),
          ContentBlob(types::tiff, TestImages::encoded(image, "tiff"))}},
        {"jpeg turned upright by its orientation tag",
         {ContentBlob(types::jpeg, jpegTurnedUpsideDown(image))}},
        {"black text on a transparent png",
         {ContentBlob(types::png, TestImages::encoded(transparent, "png"))}},
    };
    for (const Case& c : cases) {
        const Recognition result = recognize(c.blobs);
        EXPECT_EQ(result.text.value_or(QStringLiteral("<none>")),
                  QStringLiteral("Meeting notes for Friday"))
            << c.name << ": " << qPrintable(result.trace);
    }
}

TEST(ImageOCRTest, ClipsWithoutReadableTextGiveNothingAndTraceWhy) {
    QImage shapes(640, 480, QImage::Format_RGB32);
    {
        QPainter painter(&shapes);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 480);
        sky.setColorAt(0, QColor(90, 150, 230));
        sky.setColorAt(1, QColor(230, 240, 255));
        painter.fillRect(shapes.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 200, 60));
        painter.drawEllipse(QPointF(480, 120), 60, 60);
        painter.setBrush(QColor(60, 140, 70));
        painter.drawEllipse(QPointF(160, 560), 360, 220);
    }
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    struct Case {
        const char* name;
        QList<ContentBlob> blobs;
        QString trace;
    };
    const QList<Case> cases = {
        {"no image type",
         {ContentBlob(types::plainText, "hello"), ContentBlob(types::html, "<b>hello</b>", 1)},
         QStringLiteral(R"(ocr: no image blob among ["public.utf8-plain-text", "public.html"])")},
        {"image types without data",
         {ContentBlob(types::png, QByteArray()), ContentBlob(types::jpeg, QByteArray())},
         QStringLiteral(R"(ocr: no image blob among ["public.png", "public.jpeg"])")},
        {"no blobs at all", {}, QStringLiteral("ocr: no image blob among []")},
        {"corrupt bytes",
         {ContentBlob(types::png, QByteArray("\x89PNG\r\n\x1a\n but the rest is garbage", 33))},
         QStringLiteral("ocr: could not decode public.png (33 bytes)")},
        {"truncated jpeg",
         {ContentBlob(types::jpeg, TestImages::encoded(renderLines(threeLines), "jpeg").left(20))},
         QStringLiteral("ocr: could not decode public.jpeg (20 bytes)")},
        {"picture without text",
         {ContentBlob(types::png, TestImages::encoded(shapes, "png"))},
         QStringLiteral("ocr: 0 observations for 640x480")},
        {"blank page",
         {ContentBlob(types::tiff, TestImages::encoded(blank, "tiff"))},
         QStringLiteral("ocr: 0 observations for 300x200")},
    };
    for (const Case& c : cases) {
        const Recognition result = recognize(c.blobs);
        EXPECT_FALSE(result.text.has_value())
            << c.name << ": " << qPrintable(result.text.value_or(QString()));
        // One trace line: "[HH:mm:ss.zzz] " then the message.
        EXPECT_EQ(result.trace.mid(15), c.trace + u'\n')
            << c.name << ": " << qPrintable(result.trace);
        EXPECT_TRUE(result.trace.startsWith(u'[') &&
                    result.trace.mid(13, 2) == QStringLiteral("] "))
            << qPrintable(result.trace);
    }
}

// Plain prose, wrapped at 52 characters so that its words never line up in columns.
QStringList proseLines(int characters) {
    const QString prose = QStringLiteral(
        "Every morning the baker opens the small shop on the corner and sells fresh bread to "
        "the people who walk past on their way to work. Children stop to look at the cakes in "
        "the window, and their parents buy coffee and rolls before the train leaves the station. ");
    QString text;
    // The paragraph is repeated until the text is at least `characters` long. The lines can then
    // be longer than needed.
    while (text.size() < characters)
        text += prose;
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A word starts a new line when the current line, a space and the word together would pass
        // 52 characters. For example, a 50-character line does not take a 2-character word, since
        // 50 + 1 + 2 = 53.
        if (!line.isEmpty() && line.size() + 1 + word.size() > 52) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    lines << line;
    return lines;
}

TEST(ImageOCRTest, LongTextIsCutToItsFirstFourThousandCharacters) {
    const QStringList lines = proseLines(4500);
    const QString full = lines.join(u'\n');
    // The text is more than 400 characters over the cap, so the cut falls inside the text and not
    // at its end.
    ASSERT_GT(full.size(), ImageOCR::maxCharacters + 400);

    const Recognition result =
        recognize({ContentBlob(types::png, TestImages::encoded(renderLines(lines, 20), "png"))});
    ASSERT_TRUE(result.text.has_value()) << qPrintable(result.trace);
    EXPECT_EQ(result.text->size(), ImageOCR::maxCharacters);
    // The cap keeps exactly the first maxCharacters characters of the joined text, counting the
    // LFs between lines.
    EXPECT_EQ(*result.text, full.left(ImageOCR::maxCharacters));
}

// The recognition queue is one long-lived thread; it keeps its engine between images,
// and no other thread may share that engine.
TEST(ImageOCRTest, EachThreadKeepsItsOwnEngine) {
    // One queue means one long-lived worker thread runs both tasks, as the app's recognition queue
    // does.
    SerialQueue queue(QStringLiteral("com.quenmarsh.brimwell.ocr"));
    const QList<ContentBlob> blobs = {
        ContentBlob(types::png, TestImages::encoded(renderLines(threeLines), "png"))};
    QList<std::optional<QString>> texts;
    QList<OcrEngine*> engines;
    for (int i = 0; i < 2; ++i) {
        // Both tasks run on the same worker, so the engine each one records after recognising must
        // be the same object.
        queue.async([&] {
            texts << ImageOCR::recognizedText(blobs);
            engines << OcrEngineLoader::engineForCurrentThread().value_or(nullptr);
        });
    }
    queue.waitUntilIdle();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], threeLines.join(u'\n'));
    EXPECT_EQ(texts[1], threeLines.join(u'\n'));
    ASSERT_NE(engines[0], nullptr);
    EXPECT_EQ(engines[0], engines[1]);
    // Asked from the test's own thread, the loader must give a different engine, so no engine is
    // shared between threads.
    const Result<OcrEngine*> mine = OcrEngineLoader::engineForCurrentThread();
    ASSERT_TRUE(mine.has_value()) << qPrintable(mine.error().message);
    EXPECT_NE(*mine, engines[0]);
}

TEST(ImageOCRTest, ModelFolderComesFromTessdataPrefixWhenItHoldsTheEnglishModel) {
    const QByteArray saved = qgetenv("TESSDATA_PREFIX");
    const bool wasSet = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
    QTemporaryDir withModel;
    QTemporaryDir withoutModel;
    QFile model(QDir(withModel.path()).filePath(QStringLiteral("eng.traineddata")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.close();
    // The fixed folder that tessdataPath falls back to when the variable does not lead to a usable
    // model.
    const QString debian = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");

    qputenv("TESSDATA_PREFIX", withModel.path().toLocal8Bit());
    EXPECT_EQ(OcrEngineLoader::tessdataPath(), withModel.path());
    qputenv("TESSDATA_PREFIX", withoutModel.path().toLocal8Bit());
    // A folder named by the variable but lacking eng.traineddata is passed over for the fixed
    // folder.
    EXPECT_EQ(OcrEngineLoader::tessdataPath(), debian);
    qunsetenv("TESSDATA_PREFIX");
    EXPECT_EQ(OcrEngineLoader::tessdataPath(), debian);

    // The variable is put back only if it was set before. Otherwise it stays unset after the
    // qunsetenv above.
    if (wasSet)
        qputenv("TESSDATA_PREFIX", saved);
}

int threadCount() {
    // On Linux each entry under /proc/self/task is one thread of this process.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// Runs in a fresh process: recognises `image` the way the app does and reports how many
// threads the recognition left behind (OpenMP keeps the threads of a parallel region for
// the next one).
[[noreturn]] void recognizeAndReportThreads(const QImage& image) {
    const int before = threadCount();
    const auto text =
        ImageOCR::recognizedText({ContentBlob(types::png, TestImages::encoded(image, "png"))});
    std::fprintf(stderr, "text %s, threads added %d\n",
                 qPrintable(text.value_or(QStringLiteral("<none>"))), threadCount() - before);
    // exit(0) ends the child with the code EXPECT_EXIT checks, so control never returns into the
    // test body.
    std::exit(0);
}

// Tesseract's OpenMP runtime is set up from the environment when the process starts, so
// each case starts a new process of this test binary with the environment set here, as
// a user starts the app.
TEST(ImageOCRDeathTest, RecognitionRunsOnOneThreadUnlessTheUserSetsAnOpenMPLimit) {
    // The threadsafe style starts the test binary anew for each EXPECT_EXIT, so the child starts
    // with the environment set just before that call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Small enough that Qt converts it without starting pool threads.
    const QImage image = renderLines({QStringLiteral("Quarterly report")});
    // Any pool thread started for the conversion would count as added by recognition, so the test
    // stops if the image grows past this size.
    ASSERT_LT(image.width() * image.height(), 65536);
    const QByteArray saved = qgetenv("OMP_THREAD_LIMIT");
    const bool wasSet = qEnvironmentVariableIsSet("OMP_THREAD_LIMIT");

    // With no limit set, recognition must finish without adding a single thread.
    qunsetenv("OMP_THREAD_LIMIT");
    EXPECT_EXIT(recognizeAndReportThreads(image), testing::ExitedWithCode(0),
                "text Quarterly report, threads added 0\n");
    qputenv("OMP_THREAD_LIMIT", "3");
    // With a limit of 3, recognition may leave one or two extra threads, as the pattern [12]
    // allows.
    EXPECT_EXIT(recognizeAndReportThreads(image), testing::ExitedWithCode(0),
                "text Quarterly report, threads added [12]\n");

    // The variable is restored to its earlier value, or left unset if it was unset before, so
    // later tests see the environment they started with.
    if (wasSet)
        qputenv("OMP_THREAD_LIMIT", saved);
    else
        qunsetenv("OMP_THREAD_LIMIT");
}

}  // namespace
