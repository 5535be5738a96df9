// Encoding and decoding of one machine's sync file: a realistic 300-clip history and the
// largest file the writer produces (300 clips of 256 KiB each). Decoding is measured beside
// the same conversion done through QJsonDocument (with the checks a strict reader needs),
// in time and in peak memory, as the figures behind keeping a reader of our own; and the
// decoding of files a hostile peer could write, which the reader's bounds keep cheap.
#include "BenchPeakMemory.h"
#include "BenchText.h"
#include "core/PasteboardTypes.h"
#include "core/Sync.h"

#include <benchmark/benchmark.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <optional>

namespace {

// Each payload must keep all 300 clips: payload() stops the run with qFatal if Sync::makePayload
// returns fewer, so every benchmark measures the same count.
constexpr int kClips = 300;
// 256 KiB, passed to Sync::makePayload as its per-item byte limit and used as each clip's total
// blob size in the maximal payload.
constexpr int64_t kMaxItemBytes = 262144;

// Seed 7 makes every run build the same clips. Every third clip (i % 3 == 0, so clips 0, 3, 6, …)
// is rich text with a plain and an HTML blob, each given half the budget; the others have one
// plain blob holding the whole budget.
SyncPayload payload(bool maximal) {
    QRandomGenerator random(7);
    QList<SyncEntry> entries;
    for (int i = 0; i < kClips; ++i) {
        const bool rich = i % 3 == 0;
        // In the maximal case this keeps each clip at exactly kMaxItemBytes: a rich clip has 2 ×
        // 131072 = 262144 bytes and a plain clip has one blob of 262144.
        const qsizetype share = rich ? kMaxItemBytes / 2 : kMaxItemBytes;
        const QString text =
            BenchText::prose(random, maximal ? share : BenchText::realisticLength(random));
        SyncEntry entry;
        ClipItem& item = entry.item;
        // Creation times step back 61013 ms per clip, so clip 0 is the newest and clip 299 is
        // 18242887 ms (about five hours) older; no two clips share a time.
        item.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000 - i * 61013LL, Qt::UTC);
        item.lastUsedAt = item.createdAt;
        item.title = text.left(80).simplified();
        item.subtitle = QStringLiteral("%1 chars · Editor").arg(text.size());
        item.kind = rich ? ClipKind::richText : ClipKind::text;
        item.text = text;
        item.sourceBundleId = QStringLiteral("org.example.editor");
        // Repeating the hex index gives each clip a distinct hash, e.g. 26 → "1a1a1a1a1a1a1a1a".
        // The longest, for 299, is 24 characters, so left(64) never cuts it.
        item.hash = QString::number(i, 16).repeated(8).left(64);
        QByteArray plain = text.toUtf8();
        if (maximal) {
            // resize pads a short UTF-8 text with 'x' or cuts a long one, so the blob is exactly
            // share bytes either way.
            plain.resize(share, 'x');
        }
        entry.blobs.append(ContentBlob(PasteboardTypes::plainText, plain, 0));
        if (rich) {
            QByteArray html = ("<p>" + text.toHtmlEscaped() + "</p>").toUtf8();
            if (maximal) {
                // The wrapped HTML is cut or padded with spaces to the same share.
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

// The file size kept is the last iteration's. Bytes processed is that size times the iteration
// count.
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

// The payload of `json` read through QJsonDocument, with the type checks, strict Base64 and
// required keys of the format; none on any fault.
std::optional<SyncPayload> decodeWithQt(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject top = document.object();
    // A missing key reads as Undefined, so it fails the type test just as a key of the wrong type
    // does.
    const auto has = [](const QJsonObject& object, const char* key, QJsonValue::Type type) {
        return object.value(QLatin1StringView(key)).type() == type;
    };
    if (!has(top, "clips", QJsonValue::Array) || !has(top, "device", QJsonValue::String) ||
        !has(top, "deviceName", QJsonValue::String) || !has(top, "updatedAt", QJsonValue::Double) ||
        !has(top, "version", QJsonValue::Double)) {
        return std::nullopt;
    }
    SyncPayload result;
    // JSON numbers arrive as Double; toInteger converts the version to an integer.
    result.version = top.value(QLatin1StringView("version")).toInteger();
    result.device = top.value(QLatin1StringView("device")).toString();
    result.deviceName = top.value(QLatin1StringView("deviceName")).toString();
    // Times are stored as seconds in a double, e.g. 1700000000.5 → 1700000000500 ms.
    result.updatedAt = QDateTime::fromMSecsSinceEpoch(
        qint64(top.value(QLatin1StringView("updatedAt")).toDouble() * 1000), Qt::UTC);
    for (const QJsonValue& clipValue : top.value(QLatin1StringView("clips")).toArray()) {
        const QJsonObject clip = clipValue.toObject();
        // toObject on a non-object gives an empty object, so isObject is tested in the same
        // condition. Any clip that fails rejects the whole file.
        if (!clipValue.isObject() || !has(clip, "blobs", QJsonValue::Array) ||
            !has(clip, "createdAt", QJsonValue::Double) || !has(clip, "hash", QJsonValue::String) ||
            !has(clip, "kind", QJsonValue::String) || !has(clip, "pinned", QJsonValue::Bool) ||
            !has(clip, "subtitle", QJsonValue::String) || !has(clip, "title", QJsonValue::String)) {
            return std::nullopt;
        }
        SyncClip out;
        out.createdAt = QDateTime::fromMSecsSinceEpoch(
            qint64(clip.value(QLatin1StringView("createdAt")).toDouble() * 1000), Qt::UTC);
        out.hash = clip.value(QLatin1StringView("hash")).toString();
        out.kind = clip.value(QLatin1StringView("kind")).toString();
        out.pinned = clip.value(QLatin1StringView("pinned")).toBool();
        out.subtitle = clip.value(QLatin1StringView("subtitle")).toString();
        out.title = clip.value(QLatin1StringView("title")).toString();
        // text and sourceBundleId are optional: absent or of another type, they stay empty.
        if (has(clip, "text", QJsonValue::String)) {
            out.text = clip.value(QLatin1StringView("text")).toString();
        }
        if (has(clip, "sourceBundleId", QJsonValue::String)) {
            out.sourceBundleId = clip.value(QLatin1StringView("sourceBundleId")).toString();
        }
        for (const QJsonValue& blobValue : clip.value(QLatin1StringView("blobs")).toArray()) {
            const QJsonObject blob = blobValue.toObject();
            if (!blobValue.isObject() || !has(blob, "data", QJsonValue::String) ||
                !has(blob, "itemIndex", QJsonValue::Double) ||
                !has(blob, "type", QJsonValue::String)) {
                return std::nullopt;
            }
            // With AbortOnBase64DecodingErrors, any character outside the alphabet makes the
            // result false instead of being skipped.
            auto data = QByteArray::fromBase64Encoding(
                blob.value(QLatin1StringView("data")).toString().toLatin1(),
                QByteArray::AbortOnBase64DecodingErrors);
            if (!data) {
                return std::nullopt;
            }
            out.blobs.append(SyncBlob{blob.value(QLatin1StringView("type")).toString(),
                                      blob.value(QLatin1StringView("itemIndex")).toInteger(),
                                      std::move(*data)});
        }
        result.clips.append(std::move(out));
    }
    return result;
}

// Decoding `json` once, outside the timed loop: the peak memory it adds, in MiB.
template <typename Decode>
void countPeakMemory(benchmark::State& state, const QByteArray& json, Decode&& decode) {
    // This is measured once, before the timed loop, so allocation tracking adds nothing to the
    // timings.
    state.counters["peak_MiB"] = BenchPeakMemory::growthMiB([&] {
        auto decoded = decode(json);
        benchmark::DoNotOptimize(decoded);
    });
}

// A missing result or a clip count other than 300 ends the benchmark with an error, so a reader
// that rejects or loses clips is never reported as fast.
void decodeWithQtBench(benchmark::State& state, bool maximal) {
    const QByteArray json = Sync::encode(payload(maximal)).value();
    countPeakMemory(state, json, decodeWithQt);
    for (auto _ : state) {
        auto decoded = decodeWithQt(json);
        if (!decoded || decoded->clips.size() != kClips) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["file_KiB"] = double(json.size()) / 1024;
}

// This is the same measure as decodeWithQtBench, through Sync::decode, so the two rows compare
// directly.
void decodeBench(benchmark::State& state, bool maximal) {
    const QByteArray json = Sync::encode(payload(maximal)).value();
    countPeakMemory(state, json, [](const QByteArray& bytes) { return Sync::decode(bytes); });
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

// Files a hostile peer could write, each near the largest file a pass reads (256 MiB).
enum class Hostile { tinyClips, emptyBlobs, longTitle };

// head opens the top object and its clips array. clipHead holds every required clip key except
// title and blobs, and is left open so each case can add those two keys in its own order.
QByteArray hostileFile(Hostile kind) {
    const QByteArray head = R"({"device":"d","deviceName":"n","updatedAt":0,"version":1,"clips":[)";
    const QByteArray clipHead =
        R"({"createdAt":0,"hash":"h","kind":"text","pinned":false,"subtitle":"",)";
    QByteArray json = head;
    switch (kind) {
        case Hostile::tinyClips: {
            const QByteArray tiny = clipHead + R"("title":"","blobs":[]},)";
            // This repeats the clip as many times as fits in 250 MiB; each copy ends in a comma,
            // and chop(1) removes the last one.
            json += tiny.repeated(250 * 1024 * 1024 / tiny.size());
            json.chop(1);
            break;
        }
        case Hostile::emptyBlobs: {
            const QByteArray blob = R"({"data":"","itemIndex":0,"type":""},)";
            // There is one clip with 7,000,000 blobs of 36 bytes each, about 240 MiB. After the
            // trailing comma is chopped, "]}" closes the blobs array and the clip.
            json += clipHead + R"("title":"","blobs":[)" + blob.repeated(7'000'000);
            json.chop(1);
            json += "]}";
            break;
        }
        case Hostile::longTitle:
            // There are no blobs, and the title is one 40,000,000-byte string.
            json += clipHead + R"("blobs":[],"title":")" + QByteArray(40'000'000, 'a') + "\"}";
            break;
    }
    // This closes the clips array and the top object.
    return json + "]}";
}

void decodeHostileBench(benchmark::State& state, Hostile kind) {
    const QByteArray json = hostileFile(kind);
    const auto decode = [](const QByteArray& bytes) { return Sync::decode(bytes); };
    countPeakMemory(state, json, decode);
    for (auto _ : state) {
        auto decoded = decode(json);
        // Each hostile file must still decode. The run fails if decoding is refused or yields more
        // clips than Sync::maxClipsPerFile.
        if (!decoded || decoded->clips.size() > Sync::maxClipsPerFile) {
            state.SkipWithError("decoding failed or built too much");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["file_MiB"] = double(json.size()) / (1024 * 1024);
}

// Each iteration encodes and then decodes the realistic payload; only the round trip's time is
// reported.
void roundTripBench(benchmark::State& state) {
    const SyncPayload input = payload(false);
    for (auto _ : state) {
        auto decoded = Sync::decode(Sync::encode(input).value());
        benchmark::DoNotOptimize(decoded);
    }
}

}  // namespace

// The realistic rows come first, then the maximal ones. For each size, the Qt-based decoder is
// registered beside Sync::decode.
BENCHMARK_CAPTURE(encodeBench, realistic300, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeBench, realistic300, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithQtBench, realistic300, false)->Unit(benchmark::kMillisecond);
BENCHMARK(roundTripBench)->Name("encodeDecode/realistic300")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeBench, maximal300x256KiB, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeBench, maximal300x256KiB, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithQtBench, maximal300x256KiB, true)->Unit(benchmark::kMillisecond);

// Each hostile file is about a quarter gigabyte or more, so two iterations bound the run time.
BENCHMARK_CAPTURE(decodeHostileBench, tinyClips250MiB, Hostile::tinyClips)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(decodeHostileBench, sevenMillionEmptyBlobs, Hostile::emptyBlobs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(decodeHostileBench, fortyMillionCharacterTitle, Hostile::longTitle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// This supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
