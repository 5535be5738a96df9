// Costs of turning one copy into a history entry: a camera-sized photo, a large translucent
// PNG, a short text, and the content hash of a copy at the default 50 MiB size cap.
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>
#include <cstdint>

namespace {

// Smooth colour fields, shapes and sensor-like noise, so the JPEG compresses like a photo
// (a few MB at 4000 × 3000) rather than like a flat colour.
QImage photoLike(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(70, 130, 200));
        sky.setColorAt(0.6, QColor(200, 220, 235));
        sky.setColorAt(1, QColor(90, 120, 60));
        painter.fillRect(0, 0, width, height, sky);
        for (int i = 0; i < 400; ++i) {
            const QPointF centre((i * 7919) % width, (i * 104729) % height);
            QRadialGradient blob(centre, 40 + (i * 31) % 260);
            blob.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 200, 200));
            blob.setColorAt(1, QColor::fromHsv((i * 53) % 360, 120, 120, 0));
            painter.setBrush(blob);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(centre, 40 + (i * 31) % 260, 30 + (i * 17) % 200);
        }
    }
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            const QRgb p = line[x];
            line[x] = qRgba(qBound(0, qRed(p) + noise, 255), qBound(0, qGreen(p) + noise, 255),
                            qBound(0, qBlue(p) + noise, 255), qAlpha(p));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

void runMakeItem(benchmark::State& state, const QList<ContentBlob>& blobs) {
    for (auto _ : state) {
        ClipItem item = ClipBuilder::makeItem(blobs, QStringLiteral("org.example.App"),
                                              QStringLiteral("App"), kNow);
        benchmark::DoNotOptimize(item);
    }
    state.counters["input_MB"] = blobs.front().data.size() / 1e6;
}

void BM_MakeItemPhotoJpeg4000x3000(benchmark::State& state) {
    static const QByteArray jpeg = encoded(photoLike(4000, 3000, QImage::Format_RGB32), "jpeg", 92);
    runMakeItem(state, {ContentBlob(PasteboardTypes::jpeg, jpeg)});
}

void BM_MakeItemAlphaPng4000x3000(benchmark::State& state) {
    static const QByteArray png = [] {
        QImage image = photoLike(4000, 3000, QImage::Format_ARGB32);
        QPainter(&image).fillRect(0, 0, 4000, 600, QColor(255, 255, 255, 80));
        return encoded(image, "png");
    }();
    runMakeItem(state, {ContentBlob(PasteboardTypes::png, png)});
}

void BM_MakeItemText(benchmark::State& state) {
    const QByteArray text =
        QByteArray("let greeting = \"hello\";\nconsole.log(greeting);\n").repeated(40);
    runMakeItem(state, {ContentBlob(PasteboardTypes::plainText, text),
                        ContentBlob(PasteboardTypes::html, "<pre>" + text + "</pre>")});
}

void BM_Hash50MiB(benchmark::State& state) {
    QByteArray data(50 * 1'048'576, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        data[i] = char(i * 131 + (i >> 12));
    }
    const QList<ContentBlob> blobs{ContentBlob(PasteboardTypes::png, data)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClipBuilder::hash(blobs));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

BENCHMARK(BM_MakeItemPhotoJpeg4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeItemAlphaPng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeItemText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hash50MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // image codecs are plugins, found through the application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
