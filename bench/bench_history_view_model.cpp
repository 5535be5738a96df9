// What opening the panel costs the view model: resetForShow over a history of 5,000 text
// clips (the Recent list of 500 fetched and applied to the list model), then every row's
// card texts read once as the shelf does; one keystroke of a search, next to the store's
// search alone; and one recorded copy with its history notice, the panel hidden and shown.
#include "BenchGuiMain.h"
#include "BenchText.h"
#include "app/common/SignalHub.h"
#include "app/panel/HistoryListModel.h"
#include "app/panel/HistoryViewModel.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Clips written into the shared history before any benchmark runs.
constexpr int kClips = 5000;

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<HistoryStore> store;
    DesktopEntries entries;
    IconTheme icons{QString(), {}, {}};
    std::unique_ptr<HistoryViewModel> model;

    Fixture() {
        auto opened = HistoryStore::open(folder.filePath(QStringLiteral("history.sqlite")));
        if (!opened) {
            std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(opened.error().message));
            std::abort();
        }
        store = std::move(*opened);
        // A fixed seed, so the history texts are the same on every run.
        QRandomGenerator random(7);
        // The clips are one minute apart starting thirty days ago: 5,000 minutes is about 3.5
        // days, so the newest is about 26.5 days old.
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        for (int i = 0; i < kClips; ++i) {
            const QList<ContentBlob> blobs = {
                {PasteboardTypes::plainText,
                 BenchText::prose(random, BenchText::realisticLength(random)).toUtf8()}};
            const ClipItem item =
                ClipBuilder::makeItem(blobs, QStringLiteral("org.example.App%1").arg(i % 7),
                                      std::nullopt, start.addSecs(i * 60));
            if (!store->record(item, blobs)) {
                std::abort();
            }
        }
        model = std::make_unique<HistoryViewModel>(*store, *store, entries, icons, Clock(),
                                                   [] { return false; });
    }
};

// One fixture for the whole process. The copy benchmarks add rows to its store, so
// BM_CopyWhileShowing runs over the copies BM_CopyWhileHidden left behind as well.
Fixture& fixture() {
    static Fixture shared;
    return shared;
}

// Asks for five card roles on every row, as the shelf reads them, so lazily computed texts are
// paid for inside the timing.
void readRows(HistoryListModel& rows) {
    const QHash<int, QByteArray> roles = rows.roleNames();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex index = rows.index(row);
        for (int role :
             {int(HistoryListModel::TitleRole), int(HistoryListModel::SubtitleRole),
              int(HistoryListModel::AppNameRole), int(HistoryListModel::RelativeTimeRole),
              int(HistoryListModel::AppIconSourceRole)}) {
            benchmark::DoNotOptimize(rows.data(index, role));
        }
    }
}

void BM_OpenPanel(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Both the reset and the reading of every row fall inside the timed iteration.
        f.model->resetForShow();
        readRows(*f.model->itemsModel());
    }
    // The row count after the last reset.
    state.counters["rows"] = double(f.model->items().size());
}
BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    Fixture& f = fixture();
    // Reset once before the loop, so the loop times only query changes and row reads.
    f.model->resetForShow();
    bool flip = false;
    for (auto _ : state) {
        // Alternating between two queries means no call repeats the previous query.
        f.model->setQuery(flip ? QStringLiteral("caf") : QStringLiteral("café"));
        flip = !flip;
        readRows(*f.model->itemsModel());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The store's part of a keystroke, for comparison.
void BM_StoreSearchAlone(benchmark::State& state) {
    Fixture& f = fixture();
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.store->search(
            flip ? QStringLiteral("caf") : QStringLiteral("café"), HistoryViewModel::listLimit));
        flip = !flip;
    }
}
BENCHMARK(BM_StoreSearchAlone)->Unit(benchmark::kMillisecond);

// A copy as the app records it: the store's write, the notice, and the main thread's turn.
void recordCopies(benchmark::State& state, bool panelShows) {
    Fixture& f = fixture();
    f.model->resetForShow();
    // Chooses between the hidden and shown panel cases before any copy is made.
    f.model->setViewsVisible(panelShows);
    int copied = 0;
    for (auto _ : state) {
        const QList<ContentBlob> blobs = {
            {PasteboardTypes::plainText, QStringLiteral("copy %1").arg(++copied).toUtf8()}};
        if (!f.store->record(ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt,
                                                   QDateTime::currentDateTimeUtc()),
                             blobs)) {
            std::abort();
        }
        // Posts the history notice, and processEvents handles it on the main thread inside the
        // timed iteration.
        SignalHub::postHistoryDidChange();
        QCoreApplication::processEvents();
    }
}

void BM_CopyWhileHidden(benchmark::State& state) {
    recordCopies(state, false);
}
BENCHMARK(BM_CopyWhileHidden)->Unit(benchmark::kMillisecond);

void BM_CopyWhileShowing(benchmark::State& state) {
    recordCopies(state, true);
}
BENCHMARK(BM_CopyWhileShowing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchGuiMain::run(argc, argv);
}
