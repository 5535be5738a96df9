// The history store's hot paths: recording a text copy into a database file (one commit
// each) and the panel's search (limit 500) over 10,000 and 100,000 stored clips.
#include "core/DatabaseTime.h"
#include "core/HistoryStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The result cap passed to every search; both searches here expect fewer results than this.
constexpr int64_t kPanelSearchLimit = 500;
// LoadedDatabase plants the rare word in this many clips, spread evenly through the history.
constexpr int kClipsWithTheRareWord = 5;
// A token that cannot come from the word list, numbers or templates the clips are built from, so
// only the planted clips hold it.
const QString kRareWord = QStringLiteral("INV-20931");

// Stops the benchmark run with SQLite's message when a setup step fails.
void require(sqlite3* db, int code, int expected = SQLITE_OK) {
    if (code != expected) {
        std::fprintf(stderr, "bench setup failed: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

std::unique_ptr<HistoryStore> openStore(const QString& path) {
    auto store = HistoryStore::open(path);
    if (!store) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path),
                     qPrintable(store.error().message));
        std::abort();
    }
    // Moves the store out of the successful result, so the caller owns it.
    return std::move(*store);
}

// Built once. Splitting on single spaces gives one entry per word; word() in realisticClip draws
// only from the first 100 entries, while sentence() draws from the whole list.
const QStringList& words() {
    static const QStringList list =
        QStringLiteral(
            "the of and to in is you that it he was for on are as with his they at be this have "
            "from or one had by word but not what all were we when your can said there use an each "
            "which she do how their if will up other about out many then them these so some her "
            "would make like him into time has look two more write go see number no way could "
            "people my than first water been call who oil its now find long down day did get come "
            "made may part meeting budget review draft release server deploy config build test "
            "ticket customer invoice payment schedule report design update feature bug fix merge "
            "branch commit docker kubernetes python linux kernel network database query index "
            "table column error warning result value function return class struct public private")
            .split(QLatin1Char(' '));
    return list;
}

QString sentence(QRandomGenerator& random, int wordCount) {
    QStringList chosen;
    for (int i = 0; i < wordCount; ++i) {
        chosen.append(words().at(random.bounded(static_cast<int>(words().size()))));
    }
    // Capitalises the first letter of the first word, as in a sentence.
    chosen.first()[0] = chosen.first()[0].toUpper();
    return chosen.join(QLatin1Char(' ')) + QLatin1Char('.');
}

// The size of a 400 x 300 JPEG thumbnail; the bytes themselves do not matter here.
const QByteArray& thumbnailBytes() {
    // 24 × 1024 = 24,576 copies of one byte value.
    static const QByteArray bytes(24 * 1024, '\x5a');
    return bytes;
}

// A text clip of `text`, titled by its first line as the card shows it.
ClipItem textClip(int64_t index, const QDateTime& createdAt, const QString& text) {
    // The hash is the index as 64 zero-padded hex digits; for example, index 255 gives 62 zeros
    // followed by ff. Every index therefore gets a distinct hash, and byteSize is the UTF-8
    // length.
    ClipItem item;
    item.createdAt = createdAt;
    item.lastUsedAt = createdAt;
    item.kind = ClipKind::text;
    item.text = text;
    item.title = text.section(QLatin1Char('\n'), 0, 0).left(80);
    item.hash = QStringLiteral("%1").arg(index, 64, 16, QLatin1Char('0'));
    item.byteSize = text.toUtf8().size();
    return item;
}

// A clip as people copy them: prose, links, code, shell commands and screenshots.
ClipItem realisticClip(QRandomGenerator& random, int64_t index, const QDateTime& createdAt) {
    const auto word = [&random] { return words().at(random.bounded(100)); };
    // bounded(10) gives 0 to 9. Cases 5 and 6 make links (20%); 7, 8 and 9 make code, git commands
    // and images (10% each); 0 to 4 make prose (50%).
    switch (random.bounded(10)) {
        case 5:
        case 6:
            return textClip(index, createdAt,
                            QStringLiteral("https://docs.example.org/%1/%2?page=%3")
                                .arg(word(), word())
                                .arg(random.bounded(400)));
        case 7: {
            ClipItem code = textClip(
                index, createdAt,
                QStringLiteral("const %1 = compute(%2, %3);\nif (!%1) {\n    return error;\n}\n")
                    .arg(word(), word())
                    .arg(random.bounded(1000)));
            // Code clips are marked rich text, although only their plain text is stored.
            code.kind = ClipKind::richText;
            return code;
        }
        case 8:
            return textClip(index, createdAt,
                            QStringLiteral("git commit -m \"%1\"").arg(sentence(random, 6)));
        case 9: {
            // Starts from an empty text clip to reuse the timestamps and hash, then drops the
            // text, so an image's searchable words live only in ocrText.
            ClipItem image = textClip(index, createdAt, QString());
            image.kind = ClipKind::image;
            image.title = QStringLiteral("Image 1920 \u00d7 1080");
            image.text.reset();
            image.ocrText = sentence(random, 20);
            // 1920 × 1080 / 4 = 518,400 bytes.
            image.byteSize = 1920 * 1080 / 4;
            image.thumbnail = thumbnailBytes();
            image.pixelWidth = 1920;
            image.pixelHeight = 1080;
            return image;
        }
        default:
            // Prose of 8 to 57 words.
            return textClip(index, createdAt, sentence(random, 8 + random.bounded(50)));
    }
}

// A database file with `count` realistic clips, `kClipsWithTheRareWord` of them holding
// the rare word. The rows are loaded straight through SQLite in one transaction: the store
// commits every clip on its own, which would make setting up 100,000 clips take minutes.
class LoadedDatabase {
public:
    explicit LoadedDatabase(int64_t count) {
        const QString path = folder_.filePath(QStringLiteral("history.sqlite"));
        // The raw inserts below name tables in this file, and they rely on the store having opened
        // it first. The store's own connection stays open beside the raw one.
        store_ = openStore(path);
        sqlite3* db = nullptr;
        require(db, sqlite3_open(path.toUtf8().constData(), &db));
        // A single transaction around every insert, committed once at the end.
        require(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        sqlite3_stmt* item = nullptr;
        require(db, sqlite3_prepare_v2(
                        db,
                        "INSERT INTO items (created_at, last_used_at, title, subtitle, kind, "
                        "text, ocr_text, pinned, hash, byte_size, pixel_width, pixel_height, "
                        "thumbnail) VALUES (?1, ?1, ?2, '', ?3, ?4, ?5, 0, ?6, ?7, ?8, ?9, ?10)",
                        -1, &item, nullptr));
        sqlite3_stmt* content = nullptr;
        require(db, sqlite3_prepare_v2(db,
                                       "INSERT INTO contents (item_id, item_index, type, data) "
                                       "VALUES (?, 0, 'public.utf8-plain-text', ?)",
                                       -1, &content, nullptr));
        // A fixed seed, so each count produces the same database on every run.
        QRandomGenerator random(20240501);
        // The clips are one minute apart and start count minutes ago, so the newest one lands
        // about now.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-count * 60);
        // For 10,000 clips the spacing is 2,000, so i % 2000 == 1000 plants the word at 1,000,
        // 3,000, 5,000, 7,000 and 9,000. For 100,000 it is 20,000, giving 10,000 through 90,000.
        const int64_t spacing = count / kClipsWithTheRareWord;
        for (int64_t i = 0; i < count; ++i) {
            ClipItem clip = realisticClip(random, i, start.addSecs(i * 60));
            if (i % spacing == spacing / 2) {
                // Text clips get the word in their text. Image clips have no text, so it goes into
                // their OCR text instead.
                std::optional<QString>& words = clip.text ? clip.text : clip.ocrText;
                words = *words + QStringLiteral(" Invoice ") + kRareWord;
            }
            // An empty optional binds SQL NULL. Otherwise the text is bound as UTF-8 with
            // SQLITE_TRANSIENT, so SQLite copies it before the local utf8 array is freed.
            const auto bindText = [&](int index, const std::optional<QString>& value) {
                if (!value) {
                    sqlite3_bind_null(item, index);
                    return;
                }
                const QByteArray utf8 = value->toUtf8();
                sqlite3_bind_text(item, index, utf8.constData(), static_cast<int>(utf8.size()),
                                  SQLITE_TRANSIENT);
            };
            bindText(1, DatabaseTime::toText(clip.createdAt));
            bindText(2, clip.title);
            bindText(3, ClipKinds::rawValue(clip.kind));
            bindText(4, clip.text);
            bindText(5, clip.ocrText);
            bindText(6, clip.hash);
            sqlite3_bind_int64(item, 7, clip.byteSize);
            clip.pixelWidth ? sqlite3_bind_int64(item, 8, *clip.pixelWidth)
                            : sqlite3_bind_null(item, 8);
            clip.pixelHeight ? sqlite3_bind_int64(item, 9, *clip.pixelHeight)
                             : sqlite3_bind_null(item, 9);
            clip.thumbnail
                ? sqlite3_bind_blob(item, 10, clip.thumbnail->constData(),
                                    static_cast<int>(clip.thumbnail->size()), SQLITE_TRANSIENT)
                : sqlite3_bind_null(item, 10);
            // Each insert must finish with SQLITE_DONE. reset lets the statement run again, and
            // all ten parameters are bound anew for every row.
            require(db, sqlite3_step(item), SQLITE_DONE);
            sqlite3_reset(item);
            const QByteArray data = clip.text.value_or(QString()).toUtf8();
            // The raw connection's last insert rowid links this content row to the item inserted
            // just above it.
            sqlite3_bind_int64(content, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_blob(content, 2, data.constData(), static_cast<int>(data.size()),
                              SQLITE_TRANSIENT);
            require(db, sqlite3_step(content), SQLITE_DONE);
            sqlite3_reset(content);
        }
        sqlite3_finalize(item);
        sqlite3_finalize(content);
        require(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        // The raw connection closes after the commit, leaving the committed rows to the store's
        // connection.
        sqlite3_close(db);
    }

    HistoryStore& store() { return *store_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<HistoryStore> store_;
};

// One database per count, cached in a static map for the whole process. The two searches at the
// same count share a file, and each database is built once, before its first timed loop.
HistoryStore& loadedStore(int64_t count) {
    static std::map<int64_t, std::unique_ptr<LoadedDatabase>> databases;
    auto& database = databases[count];
    if (!database) {
        database = std::make_unique<LoadedDatabase>(count);
    }
    return database->store();
}

void BM_RecordTextClipToFile(benchmark::State& state) {
    QTemporaryDir folder;
    auto store = openStore(folder.filePath(QStringLiteral("history.sqlite")));
    QRandomGenerator random(7);
    int64_t index = 0;
    for (auto _ : state) {
        const ClipItem clip =
            textClip(index++, QDateTime::currentDateTimeUtc(), sentence(random, 30));
        const QList<ContentBlob> blobs{
            ContentBlob(QStringLiteral("public.utf8-plain-text"), clip.text->toUtf8())};
        // A failed write stops the benchmark with the store's message.
        auto recorded = store->recordDetailed(clip, blobs);
        if (!recorded) {
            state.SkipWithError(recorded.error().message.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(recorded);
    }
    // Reports the rate as recorded clips per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordTextClipToFile)->Unit(benchmark::kMicrosecond);

void BM_SearchFindingAFew(benchmark::State& state) {
    HistoryStore& store = loadedStore(state.range(0));
    int64_t found = 0;
    for (auto _ : state) {
        // Only the last iteration's result count reaches the found counter.
        auto results = store.search(kRareWord, kPanelSearchLimit);
        if (!results) {
            state.SkipWithError(results.error().message.toUtf8().constData());
            return;
        }
        found = results->size();
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchFindingAFew)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_SearchFindingNone(benchmark::State& state) {
    HistoryStore& store = loadedStore(state.range(0));
    int64_t found = 0;
    for (auto _ : state) {
        // Neither word is in the word list, so no stored clip contains them.
        auto results = store.search(QStringLiteral("zebra crossing"), kPanelSearchLimit);
        if (!results) {
            state.SkipWithError(results.error().message.toUtf8().constData());
            return;
        }
        found = results->size();
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchFindingNone)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
