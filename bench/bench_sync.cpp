// Encoding and decoding of one machine's sync file: a realistic 300-clip history and the
// largest file the writer produces (300 clips of 256 KiB each).
#include "BenchText.h"
#include "core/PasteboardTypes.h"
#include "core/Sync.h"

#include <benchmark/benchmark.h>
#include <QRandomGenerator>

namespace {

constexpr int kClips = 300;
constexpr int64_t kMaxItemBytes = 262144;

SyncPayload payload(bool maximal) {
    QRandomGenerator random(7);
    QList<SyncEntry> entries;
    for (int i = 0; i < kClips; ++i) {
        const bool rich = i % 3 == 0;
        const qsizetype share = rich ? kMaxItemBytes / 2 : kMaxItemBytes;
        const QString text =
            BenchText::prose(random, maximal ? share : BenchText::realisticLength(random));
        SyncEntry entry;
        ClipItem& item = entry.item;
        item.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000 - i * 61013LL, Qt::UTC);
        item.lastUsedAt = item.createdAt;
        item.title = text.left(80).simplified();
        item.subtitle = QStringLiteral("%1 chars · Editor").arg(text.size());
        item.kind = rich ? ClipKind::richText : ClipKind::text;
        item.text = text;
        item.sourceBundleId = QStringLiteral("org.example.editor");
        item.hash = QString::number(i, 16).repeated(8).left(64);
        QByteArray plain = text.toUtf8();
        if (maximal) {
            plain.resize(share, 'x');
        }
        entry.blobs.append(ContentBlob(PasteboardTypes::plainText, plain, 0));
        if (rich) {
            QByteArray html = ("<p>" + text.toHtmlEscaped() + "</p>").toUtf8();
            if (maximal) {
                html.resize(share, ' ');
            }
            entry.blobs.append(ContentBlob(PasteboardTypes::html, html, 0));
        }
        entries.append(entry);
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC);
    SyncPayload result =
        Sync::makePayload("device", "Bench Machine", now, entries, kMaxItemBytes, kClips);
    if (result.clips.size() != kClips) {
        qFatal("benchmark payload lost clips: %lld", static_cast<long long>(result.clips.size()));
    }
    return result;
}

void encodeBench(benchmark::State& state, bool maximal) {
    const SyncPayload input = payload(maximal);
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray json = Sync::encode(input).value();
        size = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_KiB"] = double(size) / 1024;
}

void decodeBench(benchmark::State& state, bool maximal) {
    const QByteArray json = Sync::encode(payload(maximal)).value();
    for (auto _ : state) {
        auto decoded = Sync::decode(json);
        if (!decoded || decoded->clips.size() != kClips) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["file_KiB"] = double(json.size()) / 1024;
}

void roundTripBench(benchmark::State& state) {
    const SyncPayload input = payload(false);
    for (auto _ : state) {
        auto decoded = Sync::decode(Sync::encode(input).value());
        benchmark::DoNotOptimize(decoded);
    }
}

}  // namespace

BENCHMARK_CAPTURE(encodeBench, realistic300, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeBench, realistic300, false)->Unit(benchmark::kMillisecond);
BENCHMARK(roundTripBench)->Name("encodeDecode/realistic300")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeBench, maximal300x256KiB, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeBench, maximal300x256KiB, true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
