/*
 * Tests HistoryStore against a real SQLite file in a fresh temporary folder for each test. The
 * tests cover file modes, refusal of symbolic links and non-database files, scrubbing deleted text
 * from the database and its write-ahead log, migration of a first-schema fixture, the schema of a
 * new file, rollback of failed writes, the timestamp format, errors for damaged rows, where
 * databaseURL puts the file, isolation of in-memory stores, and the bound on remembered deletions.
 * Helpers such as textClip, at, recorded, plainText, modeOf, bytesOf, writeFile and RawDatabase
 * come from HistoryStoreTesting. RawDatabase gives a second connection, which the tests use to
 * inspect the file, damage it or plant triggers in it behind the store's back.
 */
#include "core/HistoryStore.h"

#include "HistoryStoreTestSupport.h"
#include "core/PasteboardTypes.h"
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace HistoryStoreTesting;

namespace {

// Converts an Error to std::string so gtest can stream it after a failed expectation.
std::string message(const Error& error) {
    return error.message.toStdString();
}

// Gives a default Error when the result succeeded, so several results can be checked the same way.
template <typename T>
Error errorOf(const Result<T>& result) {
    return result ? Error() : result.error();
}

// Each test gets its own QTemporaryDir, so files left by one test never reach another.
class HistoryStoreFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString& name = QStringLiteral("history.sqlite")) const {
        return folder.filePath(name);
    }

    // A failed open is recorded as a non-fatal failure carrying the store's message. Returning
    // nullptr then lets the caller stop with ASSERT_TRUE.
    std::unique_ptr<HistoryStore> open(const QString& file) {
        auto opened = HistoryStore::open(file);
        EXPECT_TRUE(opened) << (opened ? "" : message(opened.error()));
        return opened ? std::move(*opened) : nullptr;
    }

    QTemporaryDir folder;
};

TEST_F(HistoryStoreFileTest, NewAndExistingFilesArePrivate) {
    auto store = open(path());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->record(textClip("a", at(0)), plainText("a")));
    // 0600 means read and write for the owner only.
    EXPECT_EQ(modeOf(path()), 0600u);
    // Closes the store before the next part, which works on other files.
    store.reset();

    // A file carried over with looser modes is brought to 0600, also one that is not a
    // database (its bytes stay as they are).
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a database at all")}) {
        const QString shared = path(QStringLiteral("shared.sqlite"));
        // Clears the previous iteration's file so that writeFile starts from nothing.
        QFile::remove(shared);
        writeFile(shared, bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
        auto sharedStore = HistoryStore::open(shared);
        // An empty file is taken as a new database, while the text file is refused, yet both get
        // mode 0600.
        EXPECT_EQ(sharedStore.has_value(), bytes.isEmpty());
        EXPECT_EQ(modeOf(shared), 0600u);
        // Only a prefix is compared, because the empty file may gain database pages while the text
        // file must keep its bytes.
        EXPECT_EQ(bytesOf(shared).startsWith(bytes), true);
    }

    // open does not create missing parent folders and passes SQLite's code and message through.
    const auto missingFolder =
        HistoryStore::open(folder.filePath(QStringLiteral("no/such.sqlite")));
    ASSERT_FALSE(missingFolder);
    EXPECT_EQ(missingFolder.error().code, SQLITE_CANTOPEN);
    EXPECT_EQ(missingFolder.error().message, QStringLiteral("unable to open database file"));
}

TEST_F(HistoryStoreFileTest, ASymbolicLinkIsNotFollowed) {
    const QString target = path(QStringLiteral("elsewhere.sqlite"));
    const QString link = path();
    // The link is made before its target exists, so it dangles.
    ASSERT_TRUE(QFile::link(target, link));

    // A dangling link must not give a database at its target, with any mode.
    const auto dangling = HistoryStore::open(link);
    ASSERT_FALSE(dangling);
    EXPECT_EQ(dangling.error().domain, ErrorDomain::sqlite);
    EXPECT_EQ(dangling.error().code, SQLITE_CANTOPEN);
    EXPECT_FALSE(QFile::exists(target));

    // Nor is a link to a real database used, and its target keeps its mode.
    ASSERT_TRUE(open(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const auto linked = HistoryStore::open(link);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().code, SQLITE_CANTOPEN);
    // The unchanged 0640 shows the store never reached the target through the link.
    EXPECT_EQ(modeOf(target), 0640u);
}

TEST_F(HistoryStoreFileTest, DeletedClipsLeaveNoTraceInTheFile) {
    const QByteArray secret = "correct horse battery staple 7f3a9c";
    auto store = open(path());
    ASSERT_TRUE(store);
    // Recording a second entry first gives the file content that must survive the deletion, which
    // is checked after reopening.
    const ClipItem kept = recorded(*store, textClip("kept", at(0)));
    ClipItem clip = textClip("secret", at(1));
    clip.text = QString::fromLatin1(secret);
    clip.title = QString::fromLatin1(secret);
    const auto stored = store->record(clip, plainText(QString::fromLatin1(secret)));
    ASSERT_TRUE(stored);
    // A commit lands in the log first and reaches the database at a checkpoint.
    const QString log = path() + QStringLiteral("-wal");
    // Before the deletion the secret must be in one of the two files, otherwise the later absence
    // checks would prove nothing.
    ASSERT_TRUE(bytesOf(path()).contains(secret) || bytesOf(log).contains(secret));

    // Gone from both as soon as the entry is, not only once the store closes.
    ASSERT_TRUE(store->remove(*stored->id));
    EXPECT_FALSE(bytesOf(path()).contains(secret));
    EXPECT_FALSE(bytesOf(log).contains(secret));
    // The shared-memory index must not hold the text either.
    EXPECT_FALSE(bytesOf(path() + QStringLiteral("-shm")).contains(secret));
    store.reset();
    EXPECT_FALSE(bytesOf(path()).contains(secret));
    // value_or(std::nullopt) flattens the Result of an optional entry, so a failed read and a
    // missing entry both fail the check.
    EXPECT_TRUE(open(path())->item(*kept.id).value_or(std::nullopt).has_value());
}

TEST_F(HistoryStoreFileTest, FileThatIsNotADatabaseFailsAndIsLeftUntouched) {
    // 8192 bytes from a seeded generator are the same on every run.
    QByteArray random(8192, '\0');
    QRandomGenerator generator(20240501);
    for (char& byte : random) {
        byte = static_cast<char>(generator.bounded(256));
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", random},
        {"short text", "hello\n"},
        {"notes", QByteArray("Shopping list\n- milk\n- bread\n").repeated(200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file, named after the case.
        const QString file = path(QString::fromLatin1(c.name));
        writeFile(file, c.bytes);

        const auto opened = HistoryStore::open(file);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, SQLITE_NOTADB);
        EXPECT_EQ(opened.error().message, QStringLiteral("file is not a database"));
        EXPECT_EQ(bytesOf(file), c.bytes);
        // Opening must not create any journal or log file beside the refused file.
        for (const char* log : {"-journal", "-wal", "-shm"}) {
            EXPECT_FALSE(QFile::exists(file + QString::fromLatin1(log))) << log;
        }
    }
}

TEST_F(HistoryStoreFileTest, DatabaseOfTheFirstSchemaIsMigrated) {
    const QString file = path();
    // The fixture is copied first, so migration changes only the copy.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIMWELL_FIXTURES "/history-v1.sqlite"), file));
    auto store = open(file);
    ASSERT_TRUE(store);

    ClipItem notes;
    notes.id = 1;
    // The millisecond parts, 250 here and 999 on the logo, check that migration keeps sub-second
    // precision.
    notes.createdAt = QDateTime(QDate(2024, 3, 1), QTime(9, 15, 0, 250), Qt::UTC);
    notes.lastUsedAt = QDateTime(QDate(2024, 3, 2), QTime(10, 0), Qt::UTC);
    notes.title = QStringLiteral("Meeting notes");
    notes.kind = ClipKind::text;
    notes.text = QStringLiteral("Meeting notes for Monday");
    notes.sourceBundleId = QStringLiteral("org.gnome.TextEditor");
    notes.hash = QStringLiteral("hash-notes");
    notes.byteSize = 24;
    ClipItem logo;
    logo.id = 2;
    logo.createdAt = QDateTime(QDate(2024, 3, 3), QTime(18, 45, 12, 999), Qt::UTC);
    logo.lastUsedAt = logo.createdAt;
    logo.title = QStringLiteral("Logo");
    logo.kind = ClipKind::image;
    logo.pinned = true;
    logo.pinOrder = 1;
    logo.hash = QStringLiteral("hash-logo");
    logo.byteSize = 4;
    logo.thumbnail = QByteArray("\x89PNG");
    // The expected list puts the pinned logo ahead of the older notes.
    EXPECT_EQ(store->allItems().value_or(QList<ClipItem>()), QList<ClipItem>({logo, notes}));
    EXPECT_EQ(store->contents(1).value_or(QList<ContentBlob>()),
              QList<ContentBlob>({ContentBlob("public.utf8-plain-text", "Meeting notes for Monday"),
                                  ContentBlob("public.html", "<p>Meeting notes for Monday</p>")}));

    // Ids stay unique across the migration: the deleted entry's id is not given out again.
    const ClipItem next = recorded(*store, textClip("next", at(0)));
    // Entries 1 and 2 survive and 3 was the deleted one, so the new entry must get 4, not 3.
    EXPECT_EQ(next.id, 4);
    // ocr_text exists only after migration, so this write checks the new column can be used.
    ASSERT_TRUE(store->setOCRText(*next.id, QStringLiteral("ocr")));
    store.reset();

    // Opened after the store closes, so it sees the final committed state.
    RawDatabase raw(file);
    // The file left its rollback journal for a write-ahead log, for good.
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), QStringLiteral("wal"));
    // Nothing is left of the deleted entry 3's contents.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM contents WHERE item_id = 3"), 0);
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM contents"), 4);
    // Each migration is recorded exactly once, from v1 to v4.
    EXPECT_EQ(raw.text("SELECT group_concat(identifier, ',') FROM "
                       "(SELECT identifier FROM schema_migrations ORDER BY identifier)"),
              QStringLiteral("v1,v2,v3,v4"));
    // Migration appends the new columns after the original ones, in this order.
    EXPECT_EQ(raw.text("SELECT group_concat(name, ',') FROM pragma_table_info('items')"),
              QStringLiteral("id,created_at,last_used_at,title,kind,text,source_bundle_id,pinned,"
                             "pin_order,hash,byte_size,thumbnail,subtitle,pixel_width,pixel_height,"
                             "file_count,ocr_text"));
}

TEST_F(HistoryStoreFileTest, NewDatabaseHasTheDeclaredSchemaAndReopeningChangesNothing) {
    ASSERT_TRUE(open(path()));
    // Read after the temporary store from open() is destroyed, so the file is closed and complete.
    const QByteArray migrated = bytesOf(path());
    ASSERT_TRUE(open(path()));
    // Identical bytes show that reopening a current database writes nothing.
    EXPECT_EQ(bytesOf(path()), migrated);

    RawDatabase raw(path());
    // Each column is shown as name, type, not-null flag, default (or -) and primary-key position.
    EXPECT_EQ(
        raw.text("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                 "ifnull(dflt_value, '-') || ' ' || pk, ', ') FROM pragma_table_info('items')"),
        QStringLiteral("id INTEGER 0 - 1, created_at DATETIME 1 - 0, "
                       "last_used_at DATETIME 1 - 0, title TEXT 1 - 0, kind TEXT 1 - 0, "
                       "text TEXT 0 - 0, source_bundle_id TEXT 0 - 0, "
                       "pinned BOOLEAN 1 0 0, pin_order INTEGER 0 - 0, hash TEXT 1 - 0, "
                       "byte_size INTEGER 1 - 0, thumbnail BLOB 0 - 0, "
                       "subtitle TEXT 1 '' 0, pixel_width INTEGER 0 - 0, "
                       "pixel_height INTEGER 0 - 0, file_count INTEGER 1 0 0, "
                       "ocr_text TEXT 0 - 0"));
    EXPECT_EQ(raw.text("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                       "ifnull(dflt_value, '-'), ', ') FROM pragma_table_info('contents')"),
              QStringLiteral("item_id INTEGER 1 -, item_index INTEGER 1 0, type TEXT 1 -, "
                             "data BLOB 1 -"));
    // Deleting an item also deletes its contents rows.
    EXPECT_EQ(raw.text("SELECT \"table\" || '.' || \"to\" || ' ' || on_delete "
                       "FROM pragma_foreign_key_list('contents')"),
              QStringLiteral("items.id CASCADE"));
    // Only explicitly created indexes have SQL text, and they are listed by table and columns.
    EXPECT_EQ(
        raw.text("SELECT group_concat(tbl_name || '(' || sql_columns || ')', ', ') FROM ("
                 "SELECT m.tbl_name, (SELECT group_concat(name) FROM pragma_index_info(m.name))"
                 " AS sql_columns FROM sqlite_master m WHERE m.type = 'index' AND "
                 "m.sql IS NOT NULL ORDER BY m.tbl_name, sql_columns)"),
        QStringLiteral(
            "contents(item_id), deletions(deleted_at), items(created_at), items(pinned)"));
    EXPECT_EQ(
        raw.text("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, "
                 "', ') FROM pragma_table_info('deletions')"),
        QStringLiteral("hash TEXT 1 1, deleted_at DATETIME 1 0"));
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                          "tbl_name = 'items' AND sql IS NULL"),
              1);  // the UNIQUE constraint's own index on hash
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), QStringLiteral("wal"));
}

// Triggers planted through a second connection abort chosen writes partway, to show that the store
// rolls back the whole operation.
TEST_F(HistoryStoreFileTest, FailedWritesLeaveTheDatabaseAsItWas) {
    auto store = open(path());
    ASSERT_TRUE(store);
    const ClipItem kept = recorded(*store, textClip("kept", at(0)));
    RawDatabase raw(path());
    // refuse_poison aborts inserting a contents row whose data is 'poison'. refuse_moves aborts a
    // created_at update on a row titled 'frozen'.
    ASSERT_EQ(raw.exec("CREATE TRIGGER refuse_poison BEFORE INSERT ON contents "
                       "WHEN NEW.data = CAST('poison' AS BLOB) "
                       "BEGIN SELECT RAISE(ABORT, 'poison refused'); END;"
                       "CREATE TRIGGER refuse_moves BEFORE UPDATE OF created_at ON items "
                       "WHEN NEW.title = 'frozen' BEGIN SELECT RAISE(ABORT, 'frozen'); END;"),
              SQLITE_OK);

    const QList<ContentBlob> poisoned{ContentBlob("public.utf8-plain-text", "fine"),
                                      ContentBlob("public.html", "poison")};
    // The first blob inserts cleanly and the second is refused, so success would need partial
    // state to be rolled back.
    const auto recordedPoison = store->recordDetailed(textClip("new", at(1)), poisoned);
    ASSERT_FALSE(recordedPoison);
    EXPECT_EQ(recordedPoison.error().message, QStringLiteral("poison refused"));
    // RAISE(ABORT) reports SQLITE_CONSTRAINT, and the store keeps the trigger's own message.
    EXPECT_EQ(recordedPoison.error().code, SQLITE_CONSTRAINT);
    const auto mergedPoison =
        store->merge(textClip("merged", at(1)), poisoned, QDateTime::currentDateTimeUtc());
    ASSERT_FALSE(mergedPoison);
    EXPECT_EQ(mergedPoison.error().message, QStringLiteral("poison refused"));

    // The first 'frozen' entry is an insert, which refuse_moves does not watch. The record and
    // merge below, of the same clip, are expected to fail through it.
    const ClipItem frozen = recorded(*store, textClip("frozen", at(2), QStringLiteral("frozen")));
    EXPECT_FALSE(store->record(textClip("frozen", at(3), QStringLiteral("frozen")), {}));
    EXPECT_FALSE(store->merge(textClip("frozen", at(3)), {}, QDateTime::currentDateTimeUtc()));

    // frozen still equals its first recording, so the failed writes moved nothing.
    EXPECT_EQ(store->allItems().value_or(QList<ClipItem>()), QList<ClipItem>({frozen, kept}));
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM contents"), 2);
    // Neither blob of the poisoned clip remains, so the insert of the first blob was undone too.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM contents WHERE data IN (CAST('poison' AS BLOB), "
                          "CAST('fine' AS BLOB))"),
              0);
    // No transaction was left open: another connection can write at once.
    EXPECT_EQ(raw.exec("BEGIN IMMEDIATE; COMMIT"), SQLITE_OK);
}

TEST_F(HistoryStoreFileTest, TimestampsAreStoredAsUtcTextToTheMillisecond) {
    auto store = open(path());
    ASSERT_TRUE(store);
    ClipItem item =
        textClip("t", QDateTime(QDate(2024, 7, 1), QTime(2, 30, 0, 7), QTimeZone(7200)));
    // A time before 1970 with 999 ms checks that negative epoch values keep their millisecond
    // part.
    item.lastUsedAt = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    recorded(*store, item);

    RawDatabase raw(path());
    EXPECT_EQ(raw.text("SELECT created_at || ' / ' || last_used_at FROM items"),
              QStringLiteral("2024-07-01 00:30:00.007 / 1969-12-31 23:59:59.999"));
}

// Each damage writes straight into the row, and every read that reaches the row must fail with a
// message naming the bad value.
TEST_F(HistoryStoreFileTest, RowsThatCannotBeReadGiveAClearError) {
    auto store = open(path());
    ASSERT_TRUE(store);
    const ClipItem item = recorded(*store, textClip("t", at(0)));
    RawDatabase raw(path());
    const struct {
        const char* damage;
        // The second case sets kind back to 'text', so only created_at is bad. Kind names are
        // matched case-sensitively, which is why 'Text' is refused.
        const char* message;
    } cases[] = {
        {"UPDATE items SET kind = 'Text'", "unknown kind \"Text\" in entry 1"},
        {"UPDATE items SET kind = 'text', created_at = '2024-05-01T12:00:00Z'",
         "column created_at holds no timestamp: \"2024-05-01T12:00:00Z\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        ASSERT_EQ(raw.exec(c.damage), SQLITE_OK);
        for (const auto& read : {store->recent(10), store->search("t", 10), store->pinned()}) {
            if (read && read->isEmpty()) {
                continue;  // pinned() never reaches the row
            }
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error().message, QString::fromUtf8(c.message));
            // SQLITE_MISMATCH is the code for a row whose value cannot be decoded.
            EXPECT_EQ(read.error().code, SQLITE_MISMATCH);
        }
        // The damaged row is still there for a repair; nothing was dropped.
        EXPECT_EQ(store->count().value_or(-1), 1);
    }
    // Removal by id works even though the row cannot be read.
    EXPECT_TRUE(store->remove(*item.id));
    EXPECT_EQ(store->count().value_or(-1), 0);
}

TEST_F(HistoryStoreFileTest, ListingPassesOverUnreadableRowsAndKeepsTheRest) {
    auto store = open(path());
    ASSERT_TRUE(store);
    const ClipItem oldest = recorded(*store, textClip("oldest", at(0)));
    const ClipItem damaged = recorded(*store, textClip("damaged", at(1)));
    ClipItem richest = textClip("richest", at(2));
    // Three blobs are given so the listing can be checked for reporting their types in the order
    // recorded.
    const auto stored = store->record(richest, {{PasteboardTypes::plainText, "r", 0},
                                                {PasteboardTypes::html, "<b>r</b>", 0},
                                                {PasteboardTypes::png, "p", 1}});
    ASSERT_TRUE(stored);
    RawDatabase raw(path());
    // 'yesterday' is not a timestamp the store can parse, so this row becomes unreadable.
    ASSERT_EQ(raw.exec(qPrintable(QStringLiteral("UPDATE items SET created_at = 'yesterday' "
                                                 "WHERE id = %1")
                                      .arg(*damaged.id))),
              SQLITE_OK);

    QList<HistoryStore::Listing::Entry> entries;
    // listEach calls back once per readable entry and returns the unreadable ones, so one bad row
    // does not end the listing.
    const auto unreadable =
        store->listEach([&](const HistoryStore::Listing::Entry& entry) { entries.append(entry); });
    ASSERT_TRUE(unreadable) << message(unreadable.error());
    // A listing carries no text.
    ClipItem listedRichest = *stored;
    listedRichest.text.reset();
    ClipItem listedOldest = oldest;
    listedOldest.text.reset();
    // Newest first: richest (at 2) and then oldest (at 0), with the damaged row skipped.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].item, listedRichest);
    EXPECT_EQ(entries[0].types, (QStringList{PasteboardTypes::plainText, PasteboardTypes::html,
                                             PasteboardTypes::png}));
    EXPECT_EQ(entries[1].item, listedOldest);
    EXPECT_EQ(entries[1].types, QStringList{PasteboardTypes::plainText});
    ASSERT_EQ(unreadable->size(), 1);
    // The skipped row is reported by id, with the decode error it hit.
    EXPECT_EQ((*unreadable)[0].id, *damaged.id);
    EXPECT_EQ((*unreadable)[0].error.message,
              QStringLiteral("column created_at holds no timestamp: \"yesterday\""));
}

TEST_F(HistoryStoreFileTest, DatabaseLocationFollowsXdgDataHomeWithPrivateFolders) {
    const QString home = path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    // HOME points into the temporary folder, so the fallback location is created there and not in
    // the real home.
    EnvironmentGuard homeGuard("HOME", QFile::encodeName(home));
    const QString fallback = home + QStringLiteral("/.local/share/Brimwell/history.sqlite");
    const QString dataHome = path(QStringLiteral("data/deeper"));
    const struct {
        const char* name;
        std::optional<QByteArray> value;
        // An absolute XDG_DATA_HOME is used as given. An unset, empty or relative one falls back
        // to HOME/.local/share.
        QString expected;
    } cases[] = {
        {"absolute", QFile::encodeName(dataHome),
         dataHome + QStringLiteral("/Brimwell/history.sqlite")},
        {"unset", std::nullopt, fallback},
        {"empty", QByteArray(""), fallback},
        {"relative", QByteArray("relative/data"), fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A nullopt value stands for the variable being unset.
        EnvironmentGuard guard("XDG_DATA_HOME", c.value);
        const auto url = HistoryStore::databaseURL();
        ASSERT_TRUE(url) << message(url.error());
        EXPECT_EQ(*url, c.expected);
        // databaseURL creates the folder that holds the file with mode 0700 but does not create
        // the file.
        EXPECT_EQ(modeOf(QFileInfo(*url).path()), 0700u);
        EXPECT_FALSE(QFile::exists(*url));
    }
    // Intermediate folders it had to create are private too: data above data/deeper, and .local
    // under HOME.
    EXPECT_EQ(modeOf(path(QStringLiteral("data"))), 0700u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/.local")), 0700u);
    // A relative value must not lead to folders under the current directory.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("relative"))));

    // An existing parent keeps its mode, while a Brimwell folder carried over with looser
    // modes becomes private; a file in the way is an error.
    ASSERT_EQ(::chmod(QFile::encodeName(dataHome).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dataHome + "/Brimwell").constData(), 0755), 0);
    {
        EnvironmentGuard guard("XDG_DATA_HOME", QFile::encodeName(dataHome));
        ASSERT_TRUE(HistoryStore::databaseURL());
        // A parent that already existed keeps the looser mode it was given.
        EXPECT_EQ(modeOf(dataHome), 0755u);
        EXPECT_EQ(modeOf(dataHome + "/Brimwell"), 0700u);
    }
    const QString blocked = path(QStringLiteral("blocked"));
    // A plain file where the data folder should be makes databaseURL fail with ENOTDIR and a
    // message naming the path.
    writeFile(blocked, "not a folder");
    EnvironmentGuard guard("XDG_DATA_HOME", QFile::encodeName(blocked));
    const auto failed = HistoryStore::databaseURL();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is(ErrorDomain::system, ENOTDIR));
    EXPECT_TRUE(failed.error().message.contains(blocked)) << message(failed.error());
}

// Two in-memory stores must not share one database.
TEST(HistoryStoreMemoryTest, EveryInMemoryStoreIsPrivate) {
    auto first = HistoryStore::inMemory();
    auto second = HistoryStore::inMemory();
    ASSERT_TRUE(first && second);
    recorded(**first, textClip("only-in-first", at(0)));
    EXPECT_EQ((*first)->count().value_or(-1), 1);
    EXPECT_EQ((*second)->count().value_or(-1), 0);
}

}  // namespace

TEST_F(HistoryStoreFileTest, RememberedDeletionsAreBounded) {
    auto store = open(path());
    ASSERT_TRUE(store);
    RawDatabase raw(path());
    // Inserts 10005 entries directly, with hashes h1 to h10005, so clearing them would remember
    // 10005 deletions without a bound.
    ASSERT_EQ(raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 10005) INSERT INTO items (created_at, last_used_at, title, "
                       "kind, hash, byte_size) SELECT '2024-05-01 12:00:00.000', "
                       "'2024-05-01 12:00:00.000', 't', 'text', 'h' || i, 1 FROM n"),
              SQLITE_OK);
    ASSERT_TRUE(store->clear(false));
    // Only 10000 of them are kept.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM deletions"), 10000);
    // All 10000 are under an hour old, so age-based pruning cannot explain the cut to 10000.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM deletions WHERE deleted_at > "
                          "strftime('%Y-%m-%d %H:%M:%f', 'now', '-1 hour')"),
              10000);
}
