// How fast the X11 clipboard notices a copy and reads it, against a private Xvfb with
// xclip as the other program.
#include "BenchPasteboard.h"
#include "BenchXServer.h"
#include "core/CapturePolicy.h"
#include "core/PasteboardTypes.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Pasteboard.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

using BenchPasteboard::Clock;

BenchXServer* server = nullptr;

void xclipCopy(const QByteArray& target, const QByteArray& bytes) {
    server->xclipCopy(target, bytes);
}

std::unique_ptr<X11Pasteboard> openPasteboard(benchmark::State& state) {
    Result<std::unique_ptr<X11Pasteboard>> pasteboard = X11Pasteboard::create(server->display());
    if (!pasteboard) {
        state.SkipWithError(pasteboard.error().message.toUtf8().constData());
        return nullptr;
    }
    return std::move(*pasteboard);
}

// From starting `xclip -i` (process start included) to the counter moving.
void BM_XclipCopyToCounterMoving(benchmark::State& state) {
    if (std::unique_ptr<X11Pasteboard> pasteboard = openPasteboard(state)) {
        BenchPasteboard::copyToCounterMoving(state, *pasteboard, "UTF8_STRING", xclipCopy);
    }
}
BENCHMARK(BM_XclipCopyToCounterMoving)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// From another client's SetSelectionOwner request to the counter moving: the XFixes
// notification path alone, without xclip's start-up.
void BM_OwnerChangeToCounterMoving(benchmark::State& state) {
    std::unique_ptr<X11Pasteboard> pasteboard = openPasteboard(state);
    Result<std::unique_ptr<X11Connection>> other = X11Connection::open(server->display());
    if (!pasteboard || !other) {
        return;
    }
    const xcb_window_t window = (*other)->createWindow(0);
    const xcb_atom_t clipboard = (*other)->atom("CLIPBOARD");
    for (auto _ : state) {
        const int64_t before = pasteboard->changeCount();
        const auto start = Clock::now();
        xcb_set_selection_owner((*other)->handle(), window, clipboard, XCB_CURRENT_TIME);
        (*other)->flush();
        if (!BenchPasteboard::waitForCount(*pasteboard, before + 1)) {
            state.SkipWithError("the owner change was never counted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_OwnerChangeToCounterMoving)->UseManualTime()->Unit(benchmark::kMicrosecond);

void readBenchmark(benchmark::State& state, const QByteArray& target, const QByteArray& bytes,
                   const QString& type) {
    if (std::unique_ptr<X11Pasteboard> pasteboard = openPasteboard(state)) {
        BenchPasteboard::reads(state, *pasteboard, target, type, bytes, xclipCopy);
    }
}

// One read of a short text copy: connection, TARGETS, the text.
void BM_ReadText(benchmark::State& state) {
    readBenchmark(state, "UTF8_STRING", "a short copy", PasteboardTypes::plainText);
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);

// One read of a 20 MB image, which xclip sends through INCR.
void BM_ReadTwentyMegabyteImage(benchmark::State& state) {
    readBenchmark(state, "image/png", BenchPasteboard::noise(20 << 20, 7), PasteboardTypes::png);
}
BENCHMARK(BM_ReadTwentyMegabyteImage)->Unit(benchmark::kMillisecond)->Iterations(10);

// One read of a 60 MB image against the default 50 MB cap. xclip announces no size for its
// INCR transfer, so the read takes chunks until they pass the cap and stops there; xclip
// serves nothing more once a transfer is left unfinished, so every read gets its own copy.
void BM_ReadImageOverTheCap(benchmark::State& state) {
    std::unique_ptr<X11Pasteboard> pasteboard = openPasteboard(state);
    if (!pasteboard) {
        return;
    }
    const QByteArray image = BenchPasteboard::noise(60 << 20, 9);
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t before = pasteboard->changeCount();
        xclipCopy("image/png", image);
        if (!BenchPasteboard::waitForCount(*pasteboard, before + 1)) {
            state.SkipWithError("the copy was never counted");
            return;
        }
        state.ResumeTiming();
        Result<PasteboardContents> contents = pasteboard->read(CapturePolicy::defaultMaxBytes);
        if (!contents || !contents->exceedsByteBudget) {
            state.SkipWithError("the read was not stopped at the cap");
            return;
        }
        benchmark::DoNotOptimize(contents);
    }
}
BENCHMARK(BM_ReadImageOverTheCap)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchXServer xserver;
    if (xserver.display().isEmpty()) {
        fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    server = &xserver;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
