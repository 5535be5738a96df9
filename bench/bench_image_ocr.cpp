// Cost of recognising the text of a copied screenshot: a 1280 × 800 mail window with a
// title bar, toolbar, folder list and message list, on the recognition queue's warm
// engine, and the same on a thread's first call (engine creation included). OpenMP is
// left as the app leaves it: run without OMP_THREAD_LIMIT for the app's figures.
#include "BenchGuiMain.h"
#include "BenchImages.h"
#include "app/ocr/ImageOCR.h"
#include "core/PasteboardTypes.h"

#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>
#include <thread>

namespace {

void drawText(QPainter& painter, int x, int baseline, int pixelSize, const QString& text,
              QColor colour = Qt::black, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(x, baseline, text);
}

QImage mailWindow() {
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(0, 0, 1280, 36, QColor(232, 232, 232));
    drawText(painter, 560, 24, 14, QStringLiteral("Inbox - Mail"), Qt::black, true);
    painter.fillRect(0, 36, 1280, 44, QColor(246, 246, 246));
    int x = 16;
    for (const char* button :
         {"New message", "Reply", "Reply all", "Forward", "Archive", "Delete"}) {
        drawText(painter, x, 64, 14, QString::fromLatin1(button));
        x += 140;
    }
    painter.fillRect(0, 80, 240, 720, QColor(240, 240, 240));
    int y = 120;
    for (const char* folder : {"Inbox 12", "Drafts", "Sent", "Archive", "Junk", "Trash"}) {
        drawText(painter, 24, y, 15, QString::fromLatin1(folder));
        y += 34;
    }
    const struct {
        const char* sender;
        const char* subject;
        const char* preview;
    } messages[] = {
        {"Anna Lindqvist", "Quarterly planning review",
         "Please send the updated figures before Friday."},
        {"Build server", "Nightly build succeeded",
         "All 412 tests passed in 6 minutes and 12 seconds."},
        {"Marco Bellini", "Lunch on Thursday?",
         "There is a new place near the station that opened last week."},
        {"Travel desk", "Your booking is confirmed",
         "Flight BA 2490 departs at 07:45 from gate 14."},
        {"Priya Natarajan", "Design notes for the panel",
         "I moved the search field above the cards as we discussed."},
        {"Library", "Books due next week", "Two items are due on 14 March. Renew them online."},
    };
    y = 112;
    for (const auto& message : messages) {
        drawText(painter, 264, y, 15, QString::fromLatin1(message.sender), Qt::black, true);
        drawText(painter, 264, y + 22, 14, QString::fromLatin1(message.subject));
        drawText(painter, 264, y + 42, 13, QString::fromLatin1(message.preview),
                 QColor(110, 110, 110));
        painter.fillRect(256, y + 56, 1024, 1, QColor(225, 225, 225));
        y += 76;
    }
    return image;
}

QList<ContentBlob> screenshotBlobs() {
    return {ContentBlob(PasteboardTypes::png, BenchImages::encoded(mailWindow(), "png"))};
}

void BM_RecognizeScreenshot(benchmark::State& state) {
    const QList<ContentBlob> blobs = screenshotBlobs();
    qsizetype characters =
        ImageOCR::recognizedText(blobs).value_or(QString()).size();  // creates the engine
    for (auto _ : state)
        characters = ImageOCR::recognizedText(blobs).value_or(QString()).size();
    state.counters["chars"] = static_cast<double>(characters);
}
BENCHMARK(BM_RecognizeScreenshot)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

// A new thread has no engine yet: this is what each image would cost without reuse.
void BM_RecognizeScreenshotOnNewThread(benchmark::State& state) {
    const QList<ContentBlob> blobs = screenshotBlobs();
    ImageOCR::recognizedText(blobs);  // loads the module once for the process
    for (auto _ : state) {
        std::thread worker([&] { benchmark::DoNotOptimize(ImageOCR::recognizedText(blobs)); });
        worker.join();
    }
}
BENCHMARK(BM_RecognizeScreenshotOnNewThread)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return BenchGuiMain::run(argc, argv);
}
