#pragma once

// The clipboard measures every backend shares: from another program's copy to the change
// counter moving, and reads of one copy. The backend's benchmark says how its peer program
// copies.
#include "core/CapturePolicy.h"
#include "platform/Pasteboard.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QRandomGenerator>
#include <chrono>
#include <functional>
#include <thread>

namespace BenchPasteboard {

using Clock = std::chrono::steady_clock;

// Copies `bytes`, offered as `target`, with the peer program; returns once the program has
// taken them.
using Copy = std::function<void(const QByteArray& target, const QByteArray& bytes)>;

// Waits (10 s at most) until the counter reaches `count`.
inline bool waitForCount(const Pasteboard& pasteboard, int64_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (pasteboard.changeCount() < count) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// From starting the peer's copy of a short text (process start included) to the counter
// moving.
inline void copyToCounterMoving(benchmark::State& state, Pasteboard& pasteboard,
                                const QByteArray& textTarget, const Copy& copy) {
    int n = 0;
    for (auto _ : state) {
        const int64_t before = pasteboard.changeCount();
        const auto start = Clock::now();
        copy(textTarget, QByteArray::number(++n));
        if (!waitForCount(pasteboard, before + 1)) {
            state.SkipWithError("the copy was never counted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// Reads of one copy of `bytes` offered as `target`, each of which must bring them back as
// `type`.
inline void reads(benchmark::State& state, Pasteboard& pasteboard, const QByteArray& target,
                  const QString& type, const QByteArray& bytes, const Copy& copy) {
    const int64_t before = pasteboard.changeCount();
    copy(target, bytes);
    if (!waitForCount(pasteboard, before + 1)) {
        state.SkipWithError("the copy was never counted");
        return;
    }
    for (auto _ : state) {
        Result<PasteboardContents> contents = pasteboard.read(CapturePolicy::defaultMaxBytes);
        if (!contents || contents->items.isEmpty() ||
            contents->items[0].dataForType(type).value_or(QByteArray()).size() != bytes.size()) {
            state.SkipWithError("the read came back wrong");
            return;
        }
        benchmark::DoNotOptimize(contents);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// `size` bytes of noise standing in for an image that does not compress.
inline QByteArray noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

}  // namespace BenchPasteboard
