// The capture of one copy from the moment the monitor notices the change to the committed
// row: read the clipboard (an in-memory FakePasteboard, so the X11 transfer is left out;
// bench_x11_pasteboard measures that), normalise, ask the capture policy, build the entry
// (hash, thumbnail), record it in an SQLite file, apply retention, announce it. The wait
// for the next poll is left out, and so is text recognition, which starts after the
// commit. Every copy is new, so each one is inserted rather than moved to the top.
#include "BenchGuiMain.h"
#include "BenchImages.h"
#include "app/capture/ClipboardMonitor.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

namespace {

// A monitor over a fake clipboard and a history file of its own; retention keeps the
// file at a steady size, as in use.
class CaptureBench {
public:
    CaptureBench() : settings_(folder_.filePath(QStringLiteral("settings"))) {
        settings_.registerDefaults();
        (void)settings_.setValue(SettingsKey::historyLimit, 20);
        (void)settings_.setValue(SettingsKey::ocrImages, false);
        store_ = HistoryStore::open(folder_.filePath(QStringLiteral("history.sqlite"))).value();
        workspace_.setFrontmost(
            AppIdentity{QStringLiteral("org.example.Editor"), QStringLiteral("Editor")});
        monitor_ = std::make_unique<ClipboardMonitor>(*store_, pasteboard_, workspace_, settings_);
    }

    // Times the capture of the copies that `copy` makes, one per iteration.
    void run(benchmark::State& state, const std::function<QList<PasteboardItem>(int)>& copy) {
        int number = 0;
        qsizetype bytes = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const QList<PasteboardItem> items = copy(number++);
            bytes = items.first().data.cbegin()->size();
            pasteboard_.simulateCopy(items);
            state.ResumeTiming();
            monitor_->poll();
            monitor_->waitUntilIdle();
        }
        state.counters["input_MB"] = double(bytes) / 1e6;
        state.counters["clips"] = double(store_->count().value_or(-1));
    }

private:
    QTemporaryDir folder_;
    AppSettings settings_;
    std::unique_ptr<HistoryStore> store_;
    FakePasteboard pasteboard_;
    FakeWorkspace workspace_;
    std::unique_ptr<ClipboardMonitor> monitor_;
};

PasteboardItem itemWith(const QString& type, const QByteArray& data) {
    PasteboardItem item;
    item.setData(type, data);
    return item;
}

void BM_CaptureShortText(benchmark::State& state) {
    CaptureBench bench;
    bench.run(state, [](int number) {
        return QList{itemWith(PasteboardTypes::plainText,
                              "Meeting moved to 10:30, room " + QByteArray::number(number))};
    });
}

void BM_CaptureText1MB(benchmark::State& state) {
    static const QByteArray text =
        QByteArray("The quick brown fox jumps over the lazy dog, again and again.\n")
            .repeated(1'000'000 / 62);
    CaptureBench bench;
    bench.run(state, [](int number) {
        return QList{itemWith(PasteboardTypes::plainText, QByteArray::number(number) + text)};
    });
}

void BM_CapturePhotoJpeg4000x3000(benchmark::State& state) {
    static const QByteArray jpeg =
        BenchImages::encoded(BenchImages::photoLike(4000, 3000, QImage::Format_RGB32), "jpeg", 92);
    CaptureBench bench;
    bench.run(state, [](int number) {
        // A comment segment right after the start-of-image marker makes every copy a new
        // file that decodes to the same picture.
        const QByteArray comment = "copy " + QByteArray::number(number);
        QByteArray segment("\xFF\xFE", 2);
        segment.append(char((comment.size() + 2) >> 8)).append(char((comment.size() + 2) & 0xFF));
        return QList{
            itemWith(PasteboardTypes::jpeg, jpeg.left(2) + segment + comment + jpeg.mid(2))};
    });
}

BENCHMARK(BM_CaptureShortText)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaptureText1MB)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapturePhotoJpeg4000x3000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchGuiMain::run(argc, argv);
}
