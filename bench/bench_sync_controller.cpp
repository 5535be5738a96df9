// One sync pass over a shared folder with five peer files of 300 realistic text clips each,
// against a history database file holding 300 clips of its own: the first pass that sees
// the peers, a pass after each peer copied one new clip, and a pass when nothing changed
// (with and without rewriting this computer's file), where unchanged files are recognised
// by their stamp and not read. The decoding of the five files alone is measured beside
// them, as what a pass would cost if it read them again.
#include "BenchText.h"
#include "app/sync/SyncController.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "core/Sync.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int kPeers = 5;
constexpr int kClips = 300;

// The `index`th copy of machine `machine`, created `index` minutes before a fixed time.
SyncEntry copy(QRandomGenerator& random, int machine, int index) {
    const QString text = QStringLiteral("%1/%2 ").arg(machine).arg(index) +
                         BenchText::prose(random, BenchText::realisticLength(random));
    QList<ContentBlob> blobs{ContentBlob(PasteboardTypes::plainText, text.toUtf8())};
    if (index % 3 == 0) {
        blobs.append(ContentBlob(PasteboardTypes::html, ("<p>" + text.toHtmlEscaped()).toUtf8()));
    }
    const QDateTime createdAt =
        QDateTime::fromMSecsSinceEpoch(1700000000000 - index * 60000LL, Qt::UTC);
    return SyncEntry{
        ClipBuilder::makeItem(blobs, QStringLiteral("org.example.editor"), std::nullopt, createdAt),
        blobs};
}

QList<SyncEntry> history(int machine) {
    QRandomGenerator random(machine + 1);
    QList<SyncEntry> entries;
    for (int i = 0; i < kClips; ++i) {
        entries.append(copy(random, machine, i));
    }
    return entries;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A shared folder with five peers' files and this computer's history of 300 clips.
class Setup {
public:
    explicit Setup(bool peersKnown) {
        QDir().mkpath(folder());
        // Sync refuses a folder others can write to, whatever the umask made.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (int peer = 1; peer <= kPeers; ++peer) {
            peers_.append(history(peer));
            writePeer(peer - 1);
        }
        for (const SyncEntry& entry : history(0)) {
            store_->record(entry.item, entry.blobs).value();
        }
        if (peersKnown) {
            run(false);
        }
    }

    QString folder() const { return dir_.path() + "/Brimwell"; }
    QString peerPath(int peer) const {
        return folder() + QStringLiteral("/brimwell-PEER%1.json").arg(peer);
    }

    SyncController::PassResult run(bool write) {
        return SyncController::run(*store_, folder(), QStringLiteral("SELF"),
                                   QStringLiteral("Bench"), write, now_, stamps_);
    }

    // Peer `peer` copies one more clip: its file gains it at the top and drops its oldest.
    void copyOnPeer(int peer) {
        QList<SyncEntry>& entries = peers_[peer];
        entries.prepend(copy(random_, 100 + peer, -(++copies_)));
        entries.removeLast();
        writePeer(peer);
    }

private:
    void writePeer(int peer) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
        writeFile(peerPath(peer),
                  Sync::encode(Sync::makePayload(QStringLiteral("PEER"), QStringLiteral("Peer"),
                                                 now, peers_[peer], 262144, kClips))
                      .value());
    }

    QTemporaryDir dir_;
    std::unique_ptr<HistoryStore> store_ =
        HistoryStore::open(dir_.path() + "/history.sqlite").value();
    QList<QList<SyncEntry>> peers_;
    QRandomGenerator random_{99};
    int copies_ = 0;
    QDateTime now_ = QDateTime::fromMSecsSinceEpoch(1700000600000, Qt::UTC);
    PeerFileStamps stamps_;
};

void expect(benchmark::State& state, const SyncController::PassResult& result, bool changed) {
    if (result.peers != kPeers || result.changed != changed || result.writeFailed) {
        state.SkipWithError("unexpected pass result");
    }
}

// The first pass that sees the five peers: 1500 clips inserted.
void firstPass(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<Setup>(false);
        state.ResumeTiming();
        expect(state, setup->run(false), true);
        state.PauseTiming();
        setup.reset();
        state.ResumeTiming();
    }
}

// Every peer copied one clip since the last pass: five inserted, the rest known.
void peersCopiedOneClip(benchmark::State& state) {
    Setup setup(true);
    for (auto _ : state) {
        state.PauseTiming();
        for (int peer = 0; peer < kPeers; ++peer) {
            setup.copyOnPeer(peer);
        }
        state.ResumeTiming();
        expect(state, setup.run(false), true);
    }
}

// Nothing changed anywhere: the peers' files are seen unchanged and not read; the idle cost
// of a pass every 4 seconds.
void nothingChanged(benchmark::State& state, bool write) {
    Setup setup(true);
    for (auto _ : state) {
        expect(state, setup.run(write), false);
    }
}

// Reading and decoding the five unchanged files alone.
void decodeOnly(benchmark::State& state) {
    Setup setup(true);
    for (auto _ : state) {
        for (int peer = 0; peer < kPeers; ++peer) {
            auto payload = Sync::decode(readFile(setup.peerPath(peer)));
            benchmark::DoNotOptimize(payload);
        }
    }
}

}  // namespace

BENCHMARK(firstPass)
    ->Name("syncPass/5x300/firstSight")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(peersCopiedOneClip)
    ->Name("syncPass/5x300/eachPeerCopiedOne")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nothingChanged, readOnly, false)
    ->Name("syncPass/5x300/nothingChanged")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nothingChanged, withOwnWrite, true)
    ->Name("syncPass/5x300/nothingChangedOwnFileWritten")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOnly)->Name("syncPass/5x300/readAndDecodeOnly")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
