// Costs of turning one copy into a history entry: a camera-sized photo, a large translucent
// PNG, a short text, and the content hash of a copy at the default 50 MiB size cap.
#include "BenchGuiMain.h"
#include "BenchImages.h"
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"

#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>

namespace {

using BenchImages::encoded;
using BenchImages::photoLike;

// A fixed creation time, so every iteration builds its item with the same timestamp instead of
// reading the clock.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// Builds one history item from the same blobs on every iteration. input_MB counts only the first
// blob, so in the text case the HTML copy is left out of the figure.
void runMakeItem(benchmark::State& state, const QList<ContentBlob>& blobs) {
    for (auto _ : state) {
        ClipItem item = ClipBuilder::makeItem(blobs, QStringLiteral("org.example.App"),
                                              QStringLiteral("App"), kNow);
        // Keeps the built item observable, so the compiler cannot drop the makeItem call.
        benchmark::DoNotOptimize(item);
    }
    state.counters["input_MB"] = blobs.front().data.size() / 1e6;
}

void BM_MakeItemPhotoJpeg4000x3000(benchmark::State& state) {
    // Static, so the JPEG is encoded once per process and the loop times only makeItem, not the
    // encoding.
    static const QByteArray jpeg = encoded(photoLike(4000, 3000, QImage::Format_RGB32), "jpeg", 92);
    runMakeItem(state, {ContentBlob(PasteboardTypes::jpeg, jpeg)});
}

void BM_MakeItemAlphaPng4000x3000(benchmark::State& state) {
    static const QByteArray png = [] {
        QImage image = photoLike(4000, 3000, QImage::Format_ARGB32);
        // The temporary QPainter paints a white band at alpha 80 over the top 600 rows. It is
        // destroyed at the end of the statement, which ends the painting before the image is
        // encoded.
        QPainter(&image).fillRect(0, 0, 4000, 600, QColor(255, 255, 255, 80));
        return encoded(image, "png");
    }();
    runMakeItem(state, {ContentBlob(PasteboardTypes::png, png)});
}

void BM_MakeItemText(benchmark::State& state) {
    const QByteArray text =
        QByteArray("let greeting = \"hello\";\nconsole.log(greeting);\n").repeated(40);
    // Two representations of the same text, plain and wrapped in HTML, so makeItem sees more than
    // one blob.
    runMakeItem(state, {ContentBlob(PasteboardTypes::plainText, text),
                        ContentBlob(PasteboardTypes::html, "<pre>" + text + "</pre>")});
}

void BM_Hash50MiB(benchmark::State& state) {
    // 50 × 1,048,576 = 52,428,800 bytes.
    QByteArray data(50 * 1'048'576, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        // The bytes vary with position: i × 131 truncated to a char, plus i >> 12, which steps
        // once every 4,096 bytes. The buffer is therefore not a constant run.
        data[i] = char(i * 131 + (i >> 12));
    }
    const QList<ContentBlob> blobs{ContentBlob(PasteboardTypes::png, data)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClipBuilder::hash(blobs));
    }
    // Turns the timing into a throughput of iterations × 52,428,800 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

BENCHMARK(BM_MakeItemPhotoJpeg4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeItemAlphaPng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeItemText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hash50MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchGuiMain::run(argc, argv);
}
