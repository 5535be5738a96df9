// How fast the Wayland clipboard notices a copy and reads it, against a private headless
// sway with wl-copy as the other program, side by side with the same measures on X11 (a
// private Xvfb with xclip) in the same run: Wayland/... and X11/... rows.
#include "BenchPasteboard.h"
#include "BenchXServer.h"
#include "core/PasteboardTypes.h"
#include "platform/wayland/WaylandPasteboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "support/SwayServer.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QProcess>

namespace {

SwayServer* server = nullptr;
BenchXServer* xserver = nullptr;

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

template <typename Backend>
std::unique_ptr<Backend> opened(benchmark::State& state, Result<std::unique_ptr<Backend>> created) {
    if (!created) {
        state.SkipWithError(created.error().message.toUtf8().constData());
        return nullptr;
    }
    return std::move(*created);
}

std::unique_ptr<Pasteboard> openPasteboard(benchmark::State& state, bool wayland) {
    if (wayland) {
        return opened(state, WaylandPasteboard::create(server->socket().toLocal8Bit()));
    }
    return opened(state, X11Pasteboard::create(xserver->display()));
}

void xclipCopy(const QByteArray& target, const QByteArray& bytes) {
    xserver->xclipCopy(target, bytes);
}

// The text target each peer offers a short copy under.
QByteArray textTarget(bool wayland) {
    return wayland ? "text/plain;charset=utf-8" : "UTF8_STRING";
}

BenchPasteboard::Copy peerCopy(bool wayland) {
    return wayland ? BenchPasteboard::Copy(wlCopy) : BenchPasteboard::Copy(xclipCopy);
}

// From starting the peer (`wl-copy`, `xclip -i`; process start included) to the counter moving.
void BM_CopyToCounterMoving(benchmark::State& state, bool wayland) {
    if (std::unique_ptr<Pasteboard> pasteboard = openPasteboard(state, wayland)) {
        BenchPasteboard::copyToCounterMoving(state, *pasteboard, textTarget(wayland),
                                             peerCopy(wayland));
    }
}

void readBenchmark(benchmark::State& state, bool wayland, const QByteArray& mimeType,
                   const QByteArray& bytes, const QString& type) {
    if (std::unique_ptr<Pasteboard> pasteboard = openPasteboard(state, wayland)) {
        BenchPasteboard::reads(state, *pasteboard, mimeType, type, bytes, peerCopy(wayland));
    }
}

// One read of a short text copy: every type the peer offers for it.
void BM_ReadText(benchmark::State& state, bool wayland) {
    readBenchmark(state, wayland, textTarget(wayland), "a short copy", PasteboardTypes::plainText);
}

// One read of a 20 MB image (through a pipe on Wayland, INCR on X11).
void BM_ReadTwentyMegabyteImage(benchmark::State& state, bool wayland) {
    readBenchmark(state, wayland, "image/png", BenchPasteboard::noise(20 << 20, 7),
                  PasteboardTypes::png);
}

void registerBenchmarks() {
    for (const auto& [name, wayland] : {std::pair{"Wayland", true}, std::pair{"X11", false}}) {
        const std::string prefix = std::string(name) + "/";
        benchmark::RegisterBenchmark((prefix + "CopyToCounterMoving").c_str(),
                                     BM_CopyToCounterMoving, wayland)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30);
        benchmark::RegisterBenchmark((prefix + "ReadText").c_str(), BM_ReadText, wayland)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "ReadTwentyMegabyteImage").c_str(),
                                     BM_ReadTwentyMegabyteImage, wayland)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SwayServer sway;
    if (!sway.isRunning()) {
        fprintf(stderr, "cannot start sway: %s\n", qPrintable(sway.failure()));
        return 1;
    }
    BenchXServer x11;
    if (x11.display().isEmpty()) {
        fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    server = &sway;
    xserver = &x11;
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
