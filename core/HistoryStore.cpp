#include "core/HistoryStore.h"

#include "core/ClipBuilder.h"
#include "core/ClipContentRow.h"
#include "core/FileDescriptor.h"
#include "core/PasteboardTypes.h"
#include "core/PrivateFolder.h"
#include "core/SqliteStatement.h"
#include "core/Sync.h"
#include "core/WebURL.h"
#include "core/XdgDirectories.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <limits>

namespace {

struct Migration {
    const char* identifier;
    const char* sql;
};

// The schema, built step by step. A migration never changes once released: a new one is
// appended instead.
constexpr std::array<Migration, 4> kMigrations{{
    {"v1",
     "CREATE TABLE items (\n"
     "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
     "    created_at DATETIME NOT NULL,\n"
     "    last_used_at DATETIME NOT NULL,\n"
     "    title TEXT NOT NULL,\n"
     "    kind TEXT NOT NULL,\n"
     "    text TEXT,\n"
     "    source_bundle_id TEXT,\n"
     "    pinned BOOLEAN NOT NULL DEFAULT 0,\n"
     "    pin_order INTEGER,\n"
     "    hash TEXT NOT NULL UNIQUE,\n"
     "    byte_size INTEGER NOT NULL,\n"
     "    thumbnail BLOB\n"
     ");\n"
     "CREATE INDEX items_on_created_at ON items(created_at);\n"
     "CREATE INDEX items_on_pinned ON items(pinned);\n"
     "CREATE TABLE contents (\n"
     "    item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,\n"
     "    item_index INTEGER NOT NULL DEFAULT 0,\n"
     "    type TEXT NOT NULL,\n"
     "    data BLOB NOT NULL\n"
     ");\n"
     "CREATE INDEX contents_on_item_id ON contents(item_id);\n"},
    {"v2",
     "ALTER TABLE items ADD COLUMN subtitle TEXT NOT NULL DEFAULT '';\n"
     "ALTER TABLE items ADD COLUMN pixel_width INTEGER;\n"
     "ALTER TABLE items ADD COLUMN pixel_height INTEGER;\n"
     "ALTER TABLE items ADD COLUMN file_count INTEGER NOT NULL DEFAULT 0;\n"},
    {"v3",
     "DELETE FROM contents WHERE item_id NOT IN (SELECT id FROM items);\n"
     "ALTER TABLE items ADD COLUMN ocr_text TEXT;\n"},
    // The hashes this computer deleted, so that sync does not bring them back. Every way an
    // entry goes records it, at the database's clock, in the stored time format.
    {"v4",
     "CREATE TABLE deletions (\n"
     "    hash TEXT NOT NULL PRIMARY KEY,\n"
     "    deleted_at DATETIME NOT NULL\n"
     ");\n"
     "CREATE INDEX deletions_on_deleted_at ON deletions(deleted_at);\n"
     "CREATE TRIGGER items_remember_deletion AFTER DELETE ON items BEGIN\n"
     "    INSERT OR REPLACE INTO deletions (hash, deleted_at)\n"
     "    VALUES (old.hash, strftime('%Y-%m-%d %H:%M:%f', 'now'));\n"
     "END;\n"},
}};

// The most deletions remembered; older ones are forgotten first. Peers offer only their
// newest clips, so a deletion this far back no longer matters.
constexpr int64_t kRememberedDeletions = 10'000;

constexpr const char* kForgetOldDeletions =
    "DELETE FROM deletions WHERE hash NOT IN (\n"
    "    SELECT hash FROM deletions ORDER BY deleted_at DESC LIMIT ?\n"
    ")";

constexpr const char* kInsertItem =
    "INSERT INTO items (id, created_at, last_used_at, title, subtitle, kind, text, ocr_text, "
    "source_bundle_id, pinned, pin_order, hash, byte_size, thumbnail, pixel_width, "
    "pixel_height, file_count) VALUES (:id, :created_at, :last_used_at, :title, :subtitle, "
    ":kind, :text, :ocr_text, :source_bundle_id, :pinned, :pin_order, :hash, :byte_size, "
    ":thumbnail, :pixel_width, :pixel_height, :file_count)";

constexpr const char* kUpdateItem =
    "UPDATE items SET created_at = :created_at, last_used_at = :last_used_at, title = :title, "
    "subtitle = :subtitle, kind = :kind, text = :text, ocr_text = :ocr_text, "
    "source_bundle_id = :source_bundle_id, pinned = :pinned, pin_order = :pin_order, "
    "hash = :hash, byte_size = :byte_size, thumbnail = :thumbnail, "
    "pixel_width = :pixel_width, pixel_height = :pixel_height, file_count = :file_count "
    "WHERE id = :id";

constexpr const char* kRecent = "SELECT * FROM items ORDER BY created_at DESC, id DESC LIMIT ?";

// Every entry as a listing shows it: the text is left out and a thumbnail is only marked
// present, so that listing a large history does not copy what it never shows.
constexpr const char* kListedItems =
    "SELECT id, created_at, last_used_at, title, subtitle, kind, NULL AS text, ocr_text, "
    "source_bundle_id, pinned, pin_order, hash, byte_size, "
    "CASE WHEN thumbnail IS NULL THEN NULL ELSE x'' END AS thumbnail, pixel_width, "
    "pixel_height, file_count FROM items ORDER BY created_at DESC, id DESC";

constexpr const char* kMaxPinOrder =
    "SELECT COALESCE(MAX(pin_order), 0) FROM items WHERE pinned = 1";

constexpr const char* kUnpinnedCount = "SELECT COUNT(*) FROM items WHERE pinned = 0";

// The `?` oldest unpinned clips: found from the oldest end of the creation-time index, so
// that trimming a history at its limit costs a step per clip removed, whatever its size.
constexpr const char* kOldestUnpinned =
    "DELETE FROM items WHERE id IN (\n"
    "    SELECT id FROM items WHERE pinned = 0\n"
    "    ORDER BY created_at ASC, id ASC LIMIT ?\n"
    ")";

// Stored times lie between the years 1 and 9999; no age limit longer than that span can
// reach one, and a shorter one keeps the cutoff arithmetic far from overflow.
constexpr int64_t kDaysSpannedByStoredTimes = 3'652'059;

constexpr int64_t kSecondsPerDay = 86'400;

// Runs `body` as one write transaction: committed when it succeeds, rolled back when it
// or the commit fails. IMMEDIATE takes the write lock first, so a lock that another
// connection holds is waited for (up to the busy wait) or failed at before any work is done.
template <typename Body>
auto inTransaction(sqlite3* db, Body&& body) -> decltype(body()) {
    if (auto begun = SqliteStatement::execute(db, "BEGIN IMMEDIATE"); !begun) {
        return std::unexpected(begun.error());
    }
    auto result = body();
    if (result) {
        auto committed = SqliteStatement::execute(db, "COMMIT");
        if (committed) {
            return result;
        }
        result = std::unexpected(committed.error());
    }
    if (!sqlite3_get_autocommit(db)) {
        // The body's error is the one to report; a failed rollback leaves SQLite's own.
        (void)SqliteStatement::execute(db, "ROLLBACK");
    }
    return result;
}

// Runs `body` inside one read transaction, so that all its queries see one snapshot of the
// database. Nothing is written, so ending the transaction cannot lose anything.
template <typename Body>
auto inReadTransaction(sqlite3* db, Body&& body) -> decltype(body()) {
    if (auto begun = SqliteStatement::execute(db, "BEGIN DEFERRED"); !begun) {
        return std::unexpected(begun.error());
    }
    auto result = body();
    if (!sqlite3_get_autocommit(db)) {
        (void)SqliteStatement::execute(db, "COMMIT");
    }
    return result;
}

void bindItem(SqliteStatement& statement, const ClipItem& item) {
    statement.bind(":id", item.id);
    statement.bind(":created_at", item.createdAt);
    statement.bind(":last_used_at", item.lastUsedAt);
    statement.bind(":title", item.title);
    statement.bind(":subtitle", item.subtitle);
    statement.bind(":kind", ClipKinds::rawValue(item.kind));
    statement.bind(":text", item.text);
    statement.bind(":ocr_text", item.ocrText);
    statement.bind(":source_bundle_id", item.sourceBundleId);
    statement.bind(":pinned", int64_t{item.pinned ? 1 : 0});
    statement.bind(":pin_order", item.pinOrder);
    statement.bind(":hash", item.hash);
    statement.bind(":byte_size", item.byteSize);
    statement.bind(":thumbnail", item.thumbnail);
    statement.bind(":pixel_width", item.pixelWidth);
    statement.bind(":pixel_height", item.pixelHeight);
    statement.bind(":file_count", item.fileCount);
}

Result<ClipItem> readItem(const SqliteStatement& row) {
    ClipItem item;
    item.id = row.integer("id");
    item.createdAt = row.timestamp("created_at");
    item.lastUsedAt = row.timestamp("last_used_at");
    item.title = row.text("title");
    item.subtitle = row.text("subtitle");
    const QString kindName = row.text("kind");
    item.text = row.optionalText("text");
    item.ocrText = row.optionalText("ocr_text");
    item.sourceBundleId = row.optionalText("source_bundle_id");
    item.pinned = row.integer("pinned") != 0;
    item.pinOrder = row.optionalInteger("pin_order");
    item.hash = row.text("hash");
    item.byteSize = row.integer("byte_size");
    item.thumbnail = row.optionalBlob("thumbnail");
    item.pixelWidth = row.optionalInteger("pixel_width");
    item.pixelHeight = row.optionalInteger("pixel_height");
    item.fileCount = row.integer("file_count");
    if (auto status = row.readStatus(); !status) {
        return std::unexpected(status.error());
    }
    const auto kind = ClipKinds::fromRawValue(kindName);
    if (!kind) {
        return std::unexpected(
            Error(QStringLiteral("unknown kind \"%1\" in entry %2").arg(kindName).arg(*item.id),
                  ErrorDomain::sqlite, SQLITE_MISMATCH));
    }
    item.kind = *kind;
    return item;
}

// Steps `statement` through all its rows, handing each to `row`; stops at the first step
// or `row` that fails.
template <typename Row>
Result<void> forEachRow(SqliteStatement& statement, Row&& row) {
    for (;;) {
        auto stepped = statement.step();
        if (!stepped) {
            return std::unexpected(stepped.error());
        }
        if (!*stepped) {
            return {};
        }
        if (Result<void> handled = row(); !handled) {
            return handled;
        }
    }
}

// Runs the query `sql` with the parameters that `bind` sets and reads every row as an entry.
template <typename Bind>
Result<QList<ClipItem>> queryItems(sqlite3* db, const char* sql, Bind&& bind) {
    auto statement = SqliteStatement::prepare(db, sql);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    bind(*statement);
    QList<ClipItem> items;
    auto read = forEachRow(*statement, [&]() -> Result<void> {
        auto item = readItem(*statement);
        if (!item) {
            return std::unexpected(item.error());
        }
        items.append(std::move(*item));
        return {};
    });
    if (!read) {
        return std::unexpected(read.error());
    }
    return items;
}

// Runs the write statement `sql` with the parameters that `bind` sets; returns the number
// of rows it changed (rows removed by a cascade do not count).
template <typename Bind>
Result<int64_t> change(sqlite3* db, const char* sql, Bind&& bind) {
    auto statement = SqliteStatement::prepare(db, sql);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    bind(*statement);
    if (auto ran = statement->run(); !ran) {
        return std::unexpected(ran.error());
    }
    return sqlite3_changes64(db);
}

// The one integer that the query `sql` answers.
Result<int64_t> integer(sqlite3* db, const char* sql) {
    auto statement = SqliteStatement::prepare(db, sql);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    auto stepped = statement->step();
    if (!stepped) {
        return std::unexpected(stepped.error());
    }
    return statement->integer(0);
}

// Runs the write statement `sql` with the parameters that `bind` sets.
template <typename Bind>
Result<void> run(sqlite3* db, const char* sql, Bind&& bind) {
    auto changed = change(db, sql, std::forward<Bind>(bind));
    if (!changed) {
        return std::unexpected(changed.error());
    }
    return {};
}

Result<QList<ClipItem>> recentItems(sqlite3* db, int64_t limit) {
    return queryItems(db, kRecent, [&](SqliteStatement& s) { s.bind(1, limit); });
}

Result<std::optional<ClipItem>> itemWithHash(sqlite3* db, const QString& hash) {
    auto found = queryItems(db, "SELECT * FROM items WHERE hash = ?",
                            [&](SqliteStatement& s) { s.bind(1, hash); });
    if (!found) {
        return std::unexpected(found.error());
    }
    if (found->isEmpty()) {
        return std::nullopt;
    }
    return found->first();
}

Result<void> updateItem(sqlite3* db, const ClipItem& item) {
    return run(db, kUpdateItem, [&](SqliteStatement& s) { bindItem(s, item); });
}

// One "contents" row per blob for entry `id`, in list order.
Result<void> insertContents(sqlite3* db, int64_t id, const QList<ContentBlob>& contents) {
    auto statement = SqliteStatement::prepare(
        db, "INSERT INTO contents (item_id, item_index, type, data) VALUES (?, ?, ?, ?)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    for (const ContentBlob& blob : contents) {
        const ClipContentRow row(id, blob);
        statement->reset();
        statement->bind(1, row.itemId);
        statement->bind(2, row.itemIndex);
        statement->bind(3, row.type);
        statement->bind(4, row.data);
        if (auto ran = statement->run(); !ran) {
            return std::unexpected(ran.error());
        }
    }
    return {};
}

// Inserts `item` (under its own id when it has one) and one "contents" row per blob, in
// list order; returns the entry with the id it was stored under.
Result<ClipItem> insertItem(sqlite3* db, const ClipItem& item, const QList<ContentBlob>& contents) {
    auto inserted = change(db, kInsertItem, [&](SqliteStatement& s) { bindItem(s, item); });
    if (!inserted) {
        return std::unexpected(inserted.error());
    }
    ClipItem stored = item;
    stored.id = sqlite3_last_insert_rowid(db);
    if (auto rows = insertContents(db, *stored.id, contents); !rows) {
        return std::unexpected(rows.error());
    }
    return stored;
}

// The representations of entry `id`, in stored order.
Result<QList<ContentBlob>> readContents(sqlite3* db, int64_t id) {
    auto statement =
        SqliteStatement::prepare(db, "SELECT * FROM contents WHERE item_id = ? ORDER BY rowid");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    statement->bind(1, id);
    QList<ContentBlob> blobs;
    for (;;) {
        auto stepped = statement->step();
        if (!stepped) {
            return std::unexpected(stepped.error());
        }
        if (!*stepped) {
            return blobs;
        }
        const ClipContentRow row(statement->integer("item_id"), statement->integer("item_index"),
                                 statement->text("type"), statement->blob("data"));
        if (auto status = statement->readStatus(); !status) {
            return std::unexpected(status.error());
        }
        blobs.append(row.blob());
    }
}

// Makes `contents` the representations of entry `id`, unless they already are.
Result<void> replaceContents(sqlite3* db, int64_t id, const QList<ContentBlob>& contents) {
    auto stored = readContents(db, id);
    if (!stored) {
        return std::unexpected(stored.error());
    }
    if (*stored == contents) {
        return {};
    }
    if (auto removed = run(db, "DELETE FROM contents WHERE item_id = ?",
                           [&](SqliteStatement& s) { s.bind(1, id); });
        !removed) {
        return removed;
    }
    return insertContents(db, id, contents);
}

// Whether `hash` was deleted here at or after `createdAt`.
Result<bool> deletedSince(sqlite3* db, const QString& hash, const QDateTime& createdAt) {
    auto statement =
        SqliteStatement::prepare(db, "SELECT 1 FROM deletions WHERE hash = ? AND deleted_at >= ?");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    statement->bind(1, hash);
    statement->bind(2, createdAt);
    return statement->step();
}

// Keeps the deletions table to its bound after entries went.
Result<void> forgetOldDeletions(sqlite3* db) {
    return run(db, kForgetOldDeletions,
               [](SqliteStatement& s) { s.bind(1, kRememberedDeletions); });
}

// Empties the log into the database, so that the frames a deletion overwrote in the
// database do not stay readable in the log. Tried once: a reader of an older snapshot still
// needs the log, and a deletion must not wait for a listing; the next deletion, or the last
// connection's close, empties it then.
void eraseLog(sqlite3* db, std::chrono::milliseconds busyWait) {
    sqlite3_busy_timeout(db, 0);
    (void)sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, static_cast<int>(busyWait.count()));
}

// Runs `body`, which deletes entries and returns how many, as one write transaction that
// also keeps the deletions table to its bound; erases the log once entries went.
template <typename Body>
Result<int64_t> deleteEntries(sqlite3* db, std::chrono::milliseconds busyWait, Body&& body) {
    auto deleted = inTransaction(db, [&]() -> Result<int64_t> {
        auto count = body();
        if (!count) {
            return count;
        }
        if (auto forgotten = forgetOldDeletions(db); !forgotten) {
            return std::unexpected(forgotten.error());
        }
        return count;
    });
    if (deleted && *deleted > 0) {
        eraseLog(db, busyWait);
    }
    return deleted;
}

// Whether a merge may keep `blob` of an entry from another machine: a syncable type with
// data, and a URL only when it is one web URL, so that a peer cannot hand over a file
// reference that a paste or a drag would serve.
bool isMergeable(const ContentBlob& blob) {
    return Sync::syncableTypes().contains(blob.type) && !blob.data.isEmpty() &&
           (blob.type != PasteboardTypes::url || WebURL::isAcceptedFromPeer(blob.data));
}

// What a merge may store of an entry from another machine: its mergeable representations
// only, and the kind, title, subtitle, text and size they give here, so that what a card
// shows is what a paste sends. The hash, source app and pin state are the peer's, its
// times no later than `now`. None when the entry is not of a syncable kind or nothing
// syncable is left.
std::optional<SyncEntry> mergeable(const ClipItem& item, const QList<ContentBlob>& contents,
                                   const QDateTime& now) {
    if (!Sync::isSyncable(item.kind)) {
        return std::nullopt;
    }
    QList<ContentBlob> kept;
    for (const ContentBlob& blob : contents) {
        if (isMergeable(blob)) {
            kept.append(blob);
        }
    }
    const QDateTime createdAt = std::min(item.createdAt, now);
    ClipItem derived = ClipBuilder::makeItem(kept, item.sourceBundleId, std::nullopt, createdAt);
    if (!Sync::isSyncable(derived.kind)) {
        return std::nullopt;
    }
    derived.lastUsedAt = std::min(item.lastUsedAt, now);
    derived.hash = item.hash;
    derived.pinned = item.pinned;
    derived.pinOrder = item.pinOrder;
    return SyncEntry{derived, kept};
}

// The pin order that puts an entry after every pinned one.
Result<int64_t> nextPinOrder(sqlite3* db) {
    auto maximum = integer(db, kMaxPinOrder);
    if (!maximum) {
        return maximum;
    }
    return *maximum + 1;
}

// The cutoff of the age rule, or none when the policy sets no age limit or no stored time
// can lie before the cutoff.
std::optional<QDateTime> ageCutoff(const RetentionPolicy& policy, const QDateTime& now) {
    if (!policy.maxAgeDays || *policy.maxAgeDays < 1 ||
        *policy.maxAgeDays > kDaysSpannedByStoredTimes) {
        return std::nullopt;
    }
    const QDateTime cutoff = now.addSecs(-*policy.maxAgeDays * kSecondsPerDay);
    if (cutoff.isValid() && cutoff.toUTC().date().year() < 1) {
        return std::nullopt;
    }
    return cutoff;  // an invalid `now` gives an invalid cutoff, which fails when bound
}

QString likePattern(const QString& query) {
    QString escaped = query;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("%"), QLatin1String("\\%"));
    escaped.replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

Result<QSet<QString>> appliedMigrations(sqlite3* db) {
    // Also the first read of the file, where SQLite finds out whether it is a database.
    auto table = SqliteStatement::prepare(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!table) {
        return std::unexpected(table.error());
    }
    table->bind(1, QStringLiteral("schema_migrations"));
    auto exists = table->step();
    if (!exists) {
        return std::unexpected(exists.error());
    }
    QSet<QString> applied;
    if (!*exists) {
        return applied;
    }
    auto statement = SqliteStatement::prepare(db, "SELECT identifier FROM schema_migrations");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    for (;;) {
        auto stepped = statement->step();
        if (!stepped) {
            return std::unexpected(stepped.error());
        }
        if (!*stepped) {
            return applied;
        }
        applied.insert(statement->text("identifier"));
        if (auto status = statement->readStatus(); !status) {
            return std::unexpected(status.error());
        }
    }
}

// Runs `migration` and records it, unless another connection recorded it meanwhile.
Result<void> runMigration(sqlite3* db, const Migration& migration) {
    auto created = SqliteStatement::execute(
        db, "CREATE TABLE IF NOT EXISTS schema_migrations (identifier TEXT NOT NULL PRIMARY KEY)");
    if (!created) {
        return created;
    }
    auto recorded =
        change(db, "INSERT OR IGNORE INTO schema_migrations (identifier) VALUES (?)",
               [&](SqliteStatement& s) { s.bind(1, QString::fromLatin1(migration.identifier)); });
    if (!recorded) {
        return std::unexpected(recorded.error());
    }
    if (*recorded == 0) {
        return {};
    }
    return SqliteStatement::execute(db, migration.sql);
}

Result<void> migrate(sqlite3* db) {
    auto applied = appliedMigrations(db);
    if (!applied) {
        return std::unexpected(applied.error());
    }
    for (const Migration& migration : kMigrations) {
        if (applied->contains(QString::fromLatin1(migration.identifier))) {
            continue;
        }
        auto ran = inTransaction(db, [&] { return runMigration(db, migration); });
        if (!ran) {
            return ran;
        }
    }
    return {};
}

// The file at `path` as an O_PATH descriptor, the link itself where `path` is a symbolic
// link. Such a descriptor does no I/O, and closing it (unlike closing any other descriptor
// of the file) leaves this process's POSIX locks on the file alone: SQLite's locks on a
// history this process has open already, which tell other processes that the log is in
// use, survive a second store opening the same file.
FileDescriptor lookAt(const QString& path) {
    return FileDescriptor(
        ::open(QFile::encodeName(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// Brings the regular file at `path`, with `status`, to mode 0600; never through a link.
Result<void> makeOwnerOnly(const QString& path, const struct stat& status) {
    if ((status.st_mode & 07777) == (S_IRUSR | S_IWUSR) ||
        ::fchmodat(AT_FDCWD, QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR,
                   AT_SYMLINK_NOFOLLOW) == 0) {
        return {};
    }
    return std::unexpected(
        Error(QStringLiteral("cannot make %1 private: %2").arg(path, qt_error_string(errno)),
              ErrorDomain::system, errno));
}

// Makes the file at `path` private before SQLite opens it: creates it with mode 0600 when
// nothing is there yet (SQLite would create it 0644), and brings an existing regular file
// to 0600. A symbolic link is not followed and anything but a regular file is left alone;
// SQLite then meets it and reports why it cannot be opened.
Result<void> makePrivateFile(const QString& path) {
    FileDescriptor fd = lookAt(path);
    if (!fd.isValid() && errno == ENOENT) {
        // Nothing there yet, so no lock of ours to lose by closing it.
        const FileDescriptor created(::open(QFile::encodeName(path).constData(),
                                            O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                            S_IRUSR | S_IWUSR));
        fd = lookAt(path);
    }
    struct stat status {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    return makeOwnerOnly(path, status);
}

Result<void> configure(sqlite3* db) {
    for (const auto& [option, value] :
         {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}}) {
        if (sqlite3_db_config(db, option, value, nullptr) != SQLITE_OK) {
            return std::unexpected(SqliteStatement::lastError(db));
        }
    }
    return {};
}

// Makes the log file at `path` ("-wal" or "-shm") as private as its database before SQLite
// opens it: an existing regular file is brought to 0600, while a symbolic link or anything
// but a regular file fails, its target untouched. A missing one is left to SQLite, which
// creates it with the database's mode and never follows a link there either; this check
// gives the clear error at once instead of a failed write later.
Result<void> makePrivateLogFile(const QString& path) {
    const FileDescriptor fd = lookAt(path);
    if (!fd.isValid() && errno == ENOENT) {
        return {};
    }
    struct stat status {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0) {
        return std::unexpected(
            Error(QStringLiteral("cannot open %1: %2").arg(path, qt_error_string(errno)),
                  ErrorDomain::system, errno));
    }
    if (S_ISLNK(status.st_mode)) {
        return std::unexpected(
            Error(QStringLiteral("cannot use %1: it is a symbolic link").arg(path),
                  ErrorDomain::sqlite, SQLITE_CANTOPEN));
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(
            Error(QStringLiteral("cannot use %1: it is not a regular file").arg(path),
                  ErrorDomain::sqlite, SQLITE_CANTOPEN));
    }
    return makeOwnerOnly(path, status);
}

Result<void> makePrivateLogFiles(const QString& databasePath) {
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-shm")}) {
        if (auto made = makePrivateLogFile(databasePath + suffix); !made) {
            return made;
        }
    }
    return {};
}

// A lock held past the busy wait, said as such; SQLite's own words follow.
Error explained(Error error) {
    if (error.is(ErrorDomain::sqlite, SQLITE_BUSY) ||
        error.is(ErrorDomain::sqlite, SQLITE_LOCKED)) {
        error.message = QStringLiteral("the history is busy (%1)").arg(error.message);
    }
    return error;
}

// Reads the schema: the first read of the file, where SQLite finds out whether it is a
// database.
Result<void> readSchema(sqlite3* db) {
    auto statement = SqliteStatement::prepare(db, "SELECT COUNT(*) FROM sqlite_master");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    auto stepped = statement->step();
    if (!stepped) {
        return std::unexpected(stepped.error());
    }
    return {};
}

// Puts the database in WAL mode, where readers and the writer do not wait for each other.
// A file in another journal mode converts once, which takes its exclusive lock.
Result<void> useWriteAheadLog(sqlite3* db) {
    auto statement = SqliteStatement::prepare(db, "PRAGMA journal_mode = WAL");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    auto stepped = statement->step();
    if (!stepped) {
        return std::unexpected(stepped.error());
    }
    const QString mode = *stepped ? statement->text(0) : QString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        return std::unexpected(
            Error(QStringLiteral("the history cannot keep a write-ahead log (journal mode \"%1\")")
                      .arg(mode),
                  ErrorDomain::sqlite, SQLITE_CANTOPEN));
    }
    return {};
}

// A database file opened for writing: read, in WAL mode, migrated.
Result<void> prepareForWriting(sqlite3* db) {
    if (auto read = readSchema(db); !read) {
        return read;
    }
    if (auto logged = useWriteAheadLog(db); !logged) {
        return logged;
    }
    return migrate(db);
}

// Opens `name` with `flags`, never through a symbolic link, and sets the connection up as
// every one of the store is; then runs `prepare` on it. Closes it again on any failure.
template <typename Prepare>
Result<sqlite3*> openConnection(const QByteArray& name, int flags,
                                std::chrono::milliseconds busyWait, Prepare&& prepare) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        Error error = db ? SqliteStatement::lastError(db)
                         : Error(QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)),
                                 ErrorDomain::sqlite, SQLITE_NOMEM);
        sqlite3_close_v2(db);
        return std::unexpected(error);
    }
    // The file is as untrusted as any other: its schema may run no functions with side
    // effects, and no SQL may corrupt it deliberately.
    auto ready = configure(db);
    // A lock that another connection holds is waited for, up to `busyWait`, not failed at.
    if (ready && sqlite3_busy_timeout(db, static_cast<int>(busyWait.count())) != SQLITE_OK) {
        ready = std::unexpected(SqliteStatement::lastError(db));
    }
    // Search reads every row, and the text recognised in an image lies behind its
    // thumbnail; mapping the file (up to 256 MiB) spares those reads a copy of every page.
    // Deleted clips are overwritten, so that no copied secret stays in free pages.
    if (ready) {
        ready = SqliteStatement::execute(db,
                                         "PRAGMA foreign_keys = ON;\n"
                                         "PRAGMA secure_delete = ON;\n"
                                         "PRAGMA mmap_size = 268435456;\n");
    }
    if (ready) {
        ready = prepare(db);
    }
    if (!ready) {
        sqlite3_close_v2(db);
        return std::unexpected(explained(ready.error()));
    }
    return db;
}

}  // namespace

HistoryStore::HistoryStore(sqlite3* db, std::chrono::milliseconds busyWait)
    : db_(db), busyWait_(busyWait) {}

HistoryStore::~HistoryStore() {
    sqlite3_close_v2(db_);
}

template <typename Call>
auto HistoryStore::serialized(Call&& call) -> decltype(call()) {
    std::lock_guard lock(mutex_);
    auto result = call();
    if (!result) {
        return std::unexpected(explained(result.error()));
    }
    return result;
}

Result<std::unique_ptr<HistoryStore>> HistoryStore::open(const QString& path,
                                                         std::chrono::milliseconds busyWait) {
    if (auto made = makePrivateFile(path); !made) {
        return std::unexpected(made.error());
    }
    if (auto made = makePrivateLogFiles(path); !made) {
        return std::unexpected(made.error());
    }
    auto db = openConnection(QFile::encodeName(path),
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             busyWait, prepareForWriting);
    if (!db) {
        return std::unexpected(db.error());
    }
    return std::unique_ptr<HistoryStore>(new HistoryStore(*db, busyWait));
}

Result<std::unique_ptr<HistoryStore>> HistoryStore::openReadOnly(
    const QString& path, std::chrono::milliseconds busyWait) {
    if (auto made = makePrivateLogFiles(path); !made) {
        return std::unexpected(made.error());
    }
    auto db = openConnection(QFile::encodeName(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             busyWait, readSchema);
    if (!db) {
        return std::unexpected(db.error());
    }
    return std::unique_ptr<HistoryStore>(new HistoryStore(*db, busyWait));
}

Result<std::unique_ptr<HistoryStore>> HistoryStore::inMemory() {
    auto db = openConnection(
        ":memory:",
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
        std::chrono::milliseconds(0), migrate);
    if (!db) {
        return std::unexpected(db.error());
    }
    return std::unique_ptr<HistoryStore>(new HistoryStore(*db, std::chrono::milliseconds(0)));
}

Result<QString> HistoryStore::databaseURL() {
    const Result<QString> dataHome = XdgDirectories::dataHome();
    if (!dataHome) {
        return std::unexpected(dataHome.error());
    }
    const QString folder = *dataHome + QStringLiteral("/Brimwell");
    if (auto created = PrivateFolder::createRestricted(folder); !created) {
        return std::unexpected(created.error());
    }
    return folder + QStringLiteral("/history.sqlite");
}

Result<HistoryStore::RecordResult> HistoryStore::recordDetailed(
    const ClipItem& item, const QList<ContentBlob>& contents) {
    return serialized([&]() -> Result<HistoryStore::RecordResult> {
        return inTransaction(db_, [&]() -> Result<RecordResult> {
            auto found = itemWithHash(db_, item.hash);
            if (!found) {
                return std::unexpected(found.error());
            }
            if (!*found) {
                auto inserted = insertItem(db_, item, contents);
                if (!inserted) {
                    return std::unexpected(inserted.error());
                }
                return RecordResult{*inserted, true};
            }
            // A copy made here always wins over what is stored under its hash, which a peer may
            // have put there with other bytes: its representations and what they show replace
            // the stored ones. Pin state and recognised text stay.
            ClipItem stored = **found;
            stored.createdAt = item.createdAt;
            stored.lastUsedAt = item.createdAt;
            if (item.sourceBundleId) {
                stored.sourceBundleId = item.sourceBundleId;
            }
            stored.title = item.title;
            stored.subtitle = item.subtitle;
            stored.kind = item.kind;
            stored.text = item.text;
            stored.byteSize = item.byteSize;
            stored.thumbnail = item.thumbnail;
            stored.pixelWidth = item.pixelWidth;
            stored.pixelHeight = item.pixelHeight;
            stored.fileCount = item.fileCount;
            if (auto updated = updateItem(db_, stored); !updated) {
                return std::unexpected(updated.error());
            }
            if (auto replaced = replaceContents(db_, *stored.id, contents); !replaced) {
                return std::unexpected(replaced.error());
            }
            return RecordResult{stored, false};
        });
    });
}

Result<ClipItem> HistoryStore::record(const ClipItem& item, const QList<ContentBlob>& contents) {
    auto recorded = recordDetailed(item, contents);
    if (!recorded) {
        return std::unexpected(recorded.error());
    }
    return recorded->item;
}

Result<bool> HistoryStore::merge(const ClipItem& item, const QList<ContentBlob>& contents,
                                 const QDateTime& now) {
    const std::optional<SyncEntry> incoming = mergeable(item, contents, now);
    return serialized([&]() -> Result<bool> {
        return inTransaction(db_, [&]() -> Result<bool> {
            auto found = itemWithHash(db_, item.hash);
            if (!found) {
                return std::unexpected(found.error());
            }
            if (!*found) {
                if (!incoming) {
                    return false;
                }
                auto deleted = deletedSince(db_, incoming->item.hash, incoming->item.createdAt);
                if (!deleted) {
                    return std::unexpected(deleted.error());
                }
                if (*deleted) {
                    return false;
                }
                auto inserted = insertItem(db_, incoming->item, incoming->blobs);
                if (!inserted) {
                    return std::unexpected(inserted.error());
                }
                return true;
            }
            if (!Sync::isSyncable(item.kind)) {
                return false;
            }
            const QDateTime createdAt = std::min(item.createdAt, now);
            ClipItem stored = **found;
            bool changed = false;
            if (createdAt > stored.createdAt) {
                stored.createdAt = createdAt;
                stored.lastUsedAt = std::max(stored.lastUsedAt, createdAt);
                changed = true;
            }
            if (item.pinned && !stored.pinned) {
                auto order = nextPinOrder(db_);
                if (!order) {
                    return std::unexpected(order.error());
                }
                stored.pinned = true;
                stored.pinOrder = *order;
                changed = true;
            }
            if (!changed) {
                return false;
            }
            if (auto updated = updateItem(db_, stored); !updated) {
                return std::unexpected(updated.error());
            }
            return true;
        });
    });
}

Result<QList<ClipItem>> HistoryStore::recent(int64_t limit) {
    return serialized([&]() -> Result<QList<ClipItem>> { return recentItems(db_, limit); });
}

Result<QList<ClipItem>> HistoryStore::allItems() {
    return serialized([&]() -> Result<QList<ClipItem>> {
        return recentItems(db_, std::numeric_limits<int64_t>::max());
    });
}

Result<QList<ClipItem>> HistoryStore::pinned() {
    return serialized([&]() -> Result<QList<ClipItem>> {
        return queryItems(db_,
                          "SELECT * FROM items WHERE pinned = 1 ORDER BY pin_order ASC, id ASC",
                          [](SqliteStatement&) {});
    });
}

Result<QList<ClipItem>> HistoryStore::search(const QString& query, int64_t limit) {
    return serialized([&]() -> Result<QList<ClipItem>> {
        const QString trimmed = query.trimmed();
        if (trimmed.isEmpty()) {
            return recentItems(db_, limit);
        }
        const QString pattern = likePattern(trimmed);
        // LIKE has to look at every row, so the rows are read in table order and only the
        // matches sorted; walking the index on `pinned` instead costs a lookup per row.
        return queryItems(
            db_,
            "SELECT * FROM items NOT INDEXED WHERE title LIKE ? ESCAPE '\\' OR text LIKE ? "
            "ESCAPE '\\' OR ocr_text LIKE ? ESCAPE '\\' "
            "ORDER BY pinned DESC, pin_order ASC, created_at DESC LIMIT ?",
            [&](SqliteStatement& s) {
                s.bind(1, pattern);
                s.bind(2, pattern);
                s.bind(3, pattern);
                s.bind(4, limit);
            });
    });
}

Result<std::optional<ClipItem>> HistoryStore::item(int64_t id) {
    return serialized([&]() -> Result<std::optional<ClipItem>> {
        auto found = queryItems(db_, "SELECT * FROM items WHERE id = ?",
                                [&](SqliteStatement& s) { s.bind(1, id); });
        if (!found) {
            return std::unexpected(found.error());
        }
        if (found->isEmpty()) {
            return std::nullopt;
        }
        return found->first();
    });
}

Result<QList<ContentBlob>> HistoryStore::contents(int64_t id) {
    return serialized([&]() -> Result<QList<ContentBlob>> { return readContents(db_, id); });
}

Result<QStringList> HistoryStore::contentTypes(int64_t id) {
    return serialized([&]() -> Result<QStringList> {
        auto statement = SqliteStatement::prepare(
            db_, "SELECT type FROM contents WHERE item_id = ? ORDER BY rowid");
        if (!statement) {
            return std::unexpected(statement.error());
        }
        statement->bind(1, id);
        QStringList types;
        for (;;) {
            auto stepped = statement->step();
            if (!stepped) {
                return std::unexpected(stepped.error());
            }
            if (!*stepped) {
                return types;
            }
            types.append(statement->text("type"));
            if (auto status = statement->readStatus(); !status) {
                return std::unexpected(status.error());
            }
        }
    });
}

Result<QList<HistoryStore::Listing::Unreadable>> HistoryStore::listEach(
    const Listing::Visitor& visit) {
    return serialized([&]() -> Result<QList<HistoryStore::Listing::Unreadable>> {
        return inReadTransaction(db_, [&]() -> Result<QList<Listing::Unreadable>> {
            auto typed = SqliteStatement::prepare(db_, "SELECT item_id, type FROM contents");
            if (!typed) {
                return std::unexpected(typed.error());
            }
            // Table order is stored order, so each entry's types arrive in their order.
            QHash<int64_t, QStringList> types;
            auto typesRead = forEachRow(*typed, [&]() -> Result<void> {
                types[typed->integer(0)].append(typed->text(1));
                return {};
            });
            if (!typesRead) {
                return std::unexpected(typesRead.error());
            }
            auto statement = SqliteStatement::prepare(db_, kListedItems);
            if (!statement) {
                return std::unexpected(statement.error());
            }
            QList<Listing::Unreadable> unreadable;
            auto itemsRead = forEachRow(*statement, [&]() -> Result<void> {
                auto item = readItem(*statement);
                if (!item) {
                    unreadable.append({statement->optionalInteger("id").value_or(0), item.error()});
                    return {};
                }
                const int64_t id = *item->id;
                visit({std::move(*item), types.take(id)});
                return {};
            });
            if (!itemsRead) {
                return std::unexpected(itemsRead.error());
            }
            return unreadable;
        });
    });
}

Result<int64_t> HistoryStore::count() {
    return serialized([&] { return integer(db_, "SELECT COUNT(*) FROM items"); });
}

Result<void> HistoryStore::setOCRText(int64_t id, const std::optional<QString>& text) {
    return serialized([&]() -> Result<void> {
        return inTransaction(db_, [&] {
            return run(db_, "UPDATE items SET ocr_text = ? WHERE id = ?", [&](SqliteStatement& s) {
                s.bind(1, text);
                s.bind(2, id);
            });
        });
    });
}

Result<void> HistoryStore::touch(int64_t id, const QDateTime& now) {
    return serialized([&]() -> Result<void> {
        return inTransaction(db_, [&] {
            return run(db_, "UPDATE items SET last_used_at = ? WHERE id = ?",
                       [&](SqliteStatement& s) {
                           s.bind(1, now);
                           s.bind(2, id);
                       });
        });
    });
}

Result<void> HistoryStore::setPinned(int64_t id, bool pinned) {
    return serialized([&]() -> Result<void> {
        return inTransaction(db_, [&]() -> Result<void> {
            if (!pinned) {
                return run(db_, "UPDATE items SET pinned = 0, pin_order = NULL WHERE id = ?",
                           [&](SqliteStatement& s) { s.bind(1, id); });
            }
            auto order = nextPinOrder(db_);
            if (!order) {
                return std::unexpected(order.error());
            }
            return run(db_, "UPDATE items SET pinned = 1, pin_order = ? WHERE id = ?",
                       [&](SqliteStatement& s) {
                           s.bind(1, *order);
                           s.bind(2, id);
                       });
        });
    });
}

Result<void> HistoryStore::remove(int64_t id) {
    return serialized([&]() -> Result<void> {
        auto removed = deleteEntries(db_, busyWait_, [&] {
            return change(db_, "DELETE FROM items WHERE id = ?",
                          [&](SqliteStatement& s) { s.bind(1, id); });
        });
        if (!removed) {
            return std::unexpected(removed.error());
        }
        return {};
    });
}

Result<void> HistoryStore::clear(bool keepPinned) {
    return serialized([&]() -> Result<void> {
        auto cleared = deleteEntries(db_, busyWait_, [&] {
            return change(db_,
                          keepPinned ? "DELETE FROM items WHERE pinned = 0" : "DELETE FROM items",
                          [](SqliteStatement&) {});
        });
        if (!cleared) {
            return std::unexpected(cleared.error());
        }
        return {};
    });
}

Result<int64_t> HistoryStore::applyRetention(const RetentionPolicy& policy, const QDateTime& now) {
    return serialized([&]() -> Result<int64_t> {
        return deleteEntries(db_, busyWait_, [&]() -> Result<int64_t> {
            int64_t deleted = 0;
            if (const auto cutoff = ageCutoff(policy, now)) {
                auto old = change(db_, "DELETE FROM items WHERE pinned = 0 AND created_at < ?",
                                  [&](SqliteStatement& s) { s.bind(1, *cutoff); });
                if (!old) {
                    return old;
                }
                deleted += *old;
            }
            auto unpinned = integer(db_, kUnpinnedCount);
            if (!unpinned) {
                return unpinned;
            }
            const int64_t excess = *unpinned - std::max<int64_t>(policy.maxCount, 0);
            if (excess <= 0) {
                return deleted;
            }
            auto beyond =
                change(db_, kOldestUnpinned, [&](SqliteStatement& s) { s.bind(1, excess); });
            if (!beyond) {
                return beyond;
            }
            return deleted + *beyond;
        });
    });
}
