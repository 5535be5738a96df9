// How fast the Wayland clipboard notices a copy and reads it, against a private headless
// sway with wl-copy as the other program; the same measures as bench_x11_pasteboard, whose
// figures `make bench` prints beside these.
#include "BenchPasteboard.h"
#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandPasteboard.h"
#include "support/SwayServer.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QProcess>

namespace {

SwayServer* server = nullptr;

void wlCopy(const QByteArray& mimeType, const QByteArray& bytes) {
    QProcess copy;
    copy.setProcessEnvironment(server->environment());
    copy.setStandardOutputFile(QProcess::nullDevice());
    copy.setStandardErrorFile(QProcess::nullDevice());
    copy.start("wl-copy", {"--type", QString::fromLatin1(mimeType)});
    copy.waitForStarted();
    copy.write(bytes);
    copy.closeWriteChannel();
    copy.waitForFinished();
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
    if (std::unique_ptr<WaylandPasteboard> pasteboard = openPasteboard(state)) {
        BenchPasteboard::copyToCounterMoving(state, *pasteboard, "text/plain;charset=utf-8",
                                             wlCopy);
    }
}
BENCHMARK(BM_WlCopyToCounterMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void readBenchmark(benchmark::State& state, const QByteArray& mimeType, const QByteArray& bytes,
                   const QString& type) {
    if (std::unique_ptr<WaylandPasteboard> pasteboard = openPasteboard(state)) {
        BenchPasteboard::reads(state, *pasteboard, mimeType, type, bytes, wlCopy);
    }
}

// One read of a short text copy: every type wl-copy offers for it, through pipes.
void BM_ReadText(benchmark::State& state) {
    readBenchmark(state, "text/plain;charset=utf-8", "a short copy", PasteboardTypes::plainText);
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);

// One read of a 20 MB image.
void BM_ReadTwentyMegabyteImage(benchmark::State& state) {
    readBenchmark(state, "image/png", BenchPasteboard::noise(20 << 20, 7), PasteboardTypes::png);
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
