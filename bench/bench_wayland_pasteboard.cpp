// How fast the Wayland clipboard notices a copy and reads it, against a private headless
// sway with wl-copy as the other program; the same measures as bench_x11_pasteboard, whose
// figures `make bench` prints beside these.
#include "core/CapturePolicy.h"
#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandPasteboard.h"
#include "support/SwayServer.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

SwayServer* server = nullptr;

void wlCopy(const QString& mimeType, const QByteArray& bytes) {
    QProcess copy;
    copy.setProcessEnvironment(server->environment());
    copy.setStandardOutputFile(QProcess::nullDevice());
    copy.setStandardErrorFile(QProcess::nullDevice());
    copy.start("wl-copy", {"--type", mimeType});
    copy.waitForStarted();
    copy.write(bytes);
    copy.closeWriteChannel();
    copy.waitForFinished();
}

bool waitForCount(const WaylandPasteboard& pasteboard, int64_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (pasteboard.changeCount() < count) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

std::unique_ptr<WaylandPasteboard> openPasteboard(benchmark::State& state) {
    Result<std::unique_ptr<WaylandPasteboard>> pasteboard =
        WaylandPasteboard::create(server->socket().toLocal8Bit());
    if (!pasteboard) {
        state.SkipWithError(pasteboard.error().message.toUtf8().constData());
        return nullptr;
    }
    return std::move(*pasteboard);
}

// From starting `wl-copy` (process start included) to the counter moving.
void BM_WlCopyToCounterMoving(benchmark::State& state) {
    std::unique_ptr<WaylandPasteboard> pasteboard = openPasteboard(state);
    if (!pasteboard) {
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const int64_t before = pasteboard->changeCount();
        const auto start = Clock::now();
        wlCopy("text/plain;charset=utf-8", QByteArray::number(++n));
        if (!waitForCount(*pasteboard, before + 1)) {
            state.SkipWithError("the copy was never counted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_WlCopyToCounterMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void readBenchmark(benchmark::State& state, const QString& mimeType, const QByteArray& bytes,
                   const QString& type) {
    std::unique_ptr<WaylandPasteboard> pasteboard = openPasteboard(state);
    if (!pasteboard) {
        return;
    }
    const int64_t before = pasteboard->changeCount();
    wlCopy(mimeType, bytes);
    if (!waitForCount(*pasteboard, before + 1)) {
        state.SkipWithError("the copy was never counted");
        return;
    }
    for (auto _ : state) {
        Result<PasteboardContents> contents = pasteboard->read(CapturePolicy::defaultMaxBytes);
        if (!contents || contents->items.isEmpty() ||
            contents->items[0].dataForType(type).value_or(QByteArray()).size() != bytes.size()) {
            state.SkipWithError("the read came back wrong");
            return;
        }
        benchmark::DoNotOptimize(contents);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// One read of a short text copy: every type wl-copy offers for it, through pipes.
void BM_ReadText(benchmark::State& state) {
    readBenchmark(state, "text/plain;charset=utf-8", "a short copy", PasteboardTypes::plainText);
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);

// One read of a 20 MB image.
void BM_ReadTwentyMegabyteImage(benchmark::State& state) {
    QByteArray image(20 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(image.data()), image.size() / 4);
    readBenchmark(state, "image/png", image, PasteboardTypes::png);
}
BENCHMARK(BM_ReadTwentyMegabyteImage)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SwayServer sway;
    if (!sway.isRunning()) {
        fprintf(stderr, "cannot start sway: %s\n", qPrintable(sway.failure()));
        return 1;
    }
    server = &sway;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
