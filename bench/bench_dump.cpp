// `brimwell --dump` over a history of 5,000 text clips, beside the sqlite3 tool reading the
// same rows (every entry newest first, and the type of every representation) from the same
// file. Both are whole runs of a process, measured in wall time.
#include "bench/BenchText.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// The number of rows in the shared history, also reported as the clips counter.
constexpr int kClips = 5'000;

// Any setup failure prints its reason to stderr and aborts the whole benchmark process.
[[noreturn]] void die(const QString& why) {
    std::fprintf(stderr, "bench setup failed: %s\n", qPrintable(why));
    std::abort();
}

// A home folder whose history holds kClips text clips, built once.
class DumpHome {
public:
    // A function-local static, built on the first call and then shared by both benchmarks. Both
    // therefore read the same file, and the building happens before any timed loop starts.
    static const DumpHome& instance() {
        static const DumpHome home;
        return home;
    }

    // Lies under the folder that environment() hands to child processes as XDG_DATA_HOME.
    QString historyFile() const { return dir_.path() + "/data/Brimwell/history.sqlite"; }

    // Starts from the current environment and points HOME and the XDG config and data folders into
    // the temporary folder, so the child process gets the temporary folder as its home and XDG
    // folders.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", dir_.path());
        environment.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        environment.insert("XDG_DATA_HOME", dir_.path() + "/data");
        return environment;
    }

private:
    DumpHome() {
        // data/Brimwell has to exist before the store opens the history file inside it.
        if (!dir_.isValid() || !QDir().mkpath(dir_.path() + "/data/Brimwell")) {
            die("no temporary folder");
        }
        auto store = HistoryStore::open(historyFile());
        if (!store) {
            die(store.error().message);
        }
        // A fixed seed, so every run writes the same texts.
        QRandomGenerator random(5000);
        // Clips are created one second apart from a fixed instant, so newest-first order is
        // exactly the reverse of insertion order.
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int i = 0; i < kClips; ++i) {
            const QString text = BenchText::prose(random, BenchText::realisticLength(random));
            const QList<ContentBlob> blobs{{PasteboardTypes::plainText, text.toUtf8(), 0}};
            const ClipItem item = ClipBuilder::makeItem(blobs, QStringLiteral("org.gnome.gedit"),
                                                        std::nullopt, start.addSecs(i));
            if (auto recorded = (*store)->record(item, blobs); !recorded) {
                die(recorded.error().message);
            }
        }
    }

    QTemporaryDir dir_;
};

void runToEnd(benchmark::State& state, const QString& program, const QStringList& arguments) {
    const DumpHome& home = DumpHome::instance();
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(home.environment());
        // stdout goes to the null device, so the run pays for producing the output but nothing in
        // the bench reads it. stderr is still captured for the error message.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        // Waits up to 60,000 ms. A timeout, a crash or a nonzero exit code stops this benchmark
        // with the program's stderr and leaves the loop early.
        if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            state.SkipWithError(qPrintable(program + " failed: " + process.readAllStandardError()));
            return;
        }
    }
    state.counters["clips"] = kClips;
}

void BM_BrimwellDump(benchmark::State& state) {
    runToEnd(state, QStringLiteral(BRIMWELL_EXECUTABLE), {QStringLiteral("--dump")});
}
BENCHMARK(BM_BrimwellDump)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the dump reads, as the sqlite3 tool prints it.
void BM_Sqlite3ReadsTheSameRows(benchmark::State& state) {
    // -readonly opens the history file without writing to it, and the two statements run one after
    // the other in the same process.
    runToEnd(state, QStringLiteral("sqlite3"),
             {QStringLiteral("-readonly"), DumpHome::instance().historyFile(),
              QStringLiteral("SELECT * FROM items ORDER BY created_at DESC, id DESC; "
                             "SELECT item_id, type FROM contents;")});
}
BENCHMARK(BM_Sqlite3ReadsTheSameRows)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
