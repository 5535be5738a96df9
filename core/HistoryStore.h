#pragma once

#include "core/ClipItem.h"
#include "core/ContentBlob.h"
#include "core/Error.h"
#include "core/RetentionPolicy.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

// The clipboard history in one SQLite database: entries in "items", their representations
// in "contents". Every call is synchronous, serialised on one connection (a caller from
// another thread blocks until the call before it is done), and passes SQLite's error to
// its caller unchanged, but for a lock: a call waits up to its busy wait for a lock that
// another connection holds, and only then fails with SQLITE_BUSY (or SQLITE_LOCKED) and a
// message that begins "the history is busy". Every write is one transaction, rolled back
// on any failure. Operations must not be called from inside another operation of the same
// store.
//
// A database file runs in WAL mode: readers and the one writer do not wait for each other,
// so a listing on another connection (another store, the command line, the sqlite3 shell)
// never delays a recording, and only writers wait for writers.
class HistoryStore {
public:
    struct RecordResult {
        ClipItem item;  // the stored entry, with its id
        bool isNew = false;
    };

    // What the history dump shows, read in one snapshot.
    struct Listing {
        struct Entry {
            ClipItem item;      // without its text; a thumbnail, when present, is empty
            QStringList types;  // of its representations, in stored order
        };
        // An entry whose row could not be read, and why.
        struct Unreadable {
            int64_t id = 0;
            Error error;
        };
        using Visitor = std::function<void(const Entry& entry)>;
    };

    // How long a call waits for a lock that another connection holds before it fails.
    static constexpr std::chrono::milliseconds kBusyWait{5000};

    // Opens or creates the database at `path`, switches it to WAL mode (a file in rollback
    // journal mode converts, and stays readable by any SQLite) and migrates it. The file is
    // private: a new one is created with mode 0600 and an existing one brought to 0600; its
    // log files ("-wal", "-shm") get the same mode. A symbolic link at `path` is not followed
    // but fails (SQLITE_CANTOPEN), and so does a symbolic link or anything but a regular file
    // at the path of a log file, whose target is left untouched. A file that is not a database
    // fails with SQLite's error and its bytes are left untouched. The database runs
    // defensively (its schema cannot call functions with side effects) and overwrites what it
    // deletes, also in its log: a deletion empties the log unless a reader still needs it
    // (then the next deletion, or the last connection's close, does).
    static Result<std::unique_ptr<HistoryStore>> open(
        const QString& path, std::chrono::milliseconds busyWait = kBusyWait);

    // Opens the existing database at `path` for reading only, beside a writer on the same
    // file: the database is never created (a missing one fails with SQLITE_CANTOPEN) nor
    // migrated, and every write call fails with SQLITE_READONLY. Links and log files are
    // checked as by `open`; when no writer has made the log files, SQLite makes them, with the
    // database's mode. Reads see what writers committed before they began and never make a
    // writer wait.
    static Result<std::unique_ptr<HistoryStore>> openReadOnly(
        const QString& path, std::chrono::milliseconds busyWait = kBusyWait);

    // The same store on a private in-memory database: no log and no busy wait, as no other
    // connection can reach it.
    static Result<std::unique_ptr<HistoryStore>> inMemory();

    // $XDG_DATA_HOME/Brimwell/history.sqlite (see XdgDirectories::dataHome); creates the
    // folder and any missing parents with mode 0700 and brings an existing Brimwell folder
    // to 0700. The file itself is created by `open`.
    // Fails when no data folder is known or the folder cannot be made.
    static Result<QString> databaseURL();

    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Inserts `item` with `contents`, or, when an entry with the same hash exists, moves
    // that entry to the top (created and last-used become `item.createdAt`; the source app
    // is replaced only by a present one) and makes `contents` and what they show (kind,
    // title, subtitle, text, size, thumbnail, pixel size, file count) its own: a copy made
    // here always wins over what a peer stored under the same hash. Pin state and
    // recognised text stay.
    Result<RecordResult> recordDetailed(const ClipItem& item, const QList<ContentBlob>& contents);
    Result<ClipItem> record(const ClipItem& item, const QList<ContentBlob>& contents);

    // Merges an entry from another machine by hash; its times count as no later than `now`.
    // Only a syncable kind is merged, and only its syncable representations with data are
    // kept; a URL only when it is one web URL (`WebURL::isAcceptedFromPeer`), the entry
    // being merged without it otherwise. An unknown hash is inserted under a new id, with
    // the kind, title, subtitle, text and size the kept representations give here, unless
    // nothing is kept or this computer deleted the hash at or after the entry's creation.
    // A known hash is only moved later in time and pinned (at the end) when the incoming
    // one is later or pinned; its representations are never touched. Returns whether the
    // database changed.
    Result<bool> merge(const ClipItem& item, const QList<ContentBlob>& contents,
                       const QDateTime& now);

    Result<QList<ClipItem>> recent(int64_t limit);  // newest first
    Result<QList<ClipItem>> allItems();
    Result<QList<ClipItem>> pinned();  // in pin order
    // Entries whose title, text or recognised text contains `query` (ASCII
    // case-insensitive), pinned ones first; a blank query gives `recent(limit)`.
    Result<QList<ClipItem>> search(const QString& query, int64_t limit);
    Result<std::optional<ClipItem>> item(int64_t id);
    Result<QList<ContentBlob>> contents(int64_t id);  // in stored order
    Result<QStringList> contentTypes(int64_t id);
    // Hands every entry with its types to `visit`, newest first (as `allItems`), in one read
    // transaction, so that a writer on another connection cannot show half its change; the
    // types of all entries come from one query, and one entry is held at a time. An entry
    // whose row cannot be read is passed over and returned; any other failure fails the
    // whole listing (after `visit` may have seen some entries).
    Result<QList<Listing::Unreadable>> listEach(const Listing::Visitor& visit);
    Result<int64_t> count();

    Result<void> setOCRText(int64_t id, const std::optional<QString>& text);
    Result<void> touch(int64_t id, const QDateTime& now);  // last-used becomes `now`
    // Pinning puts the entry at the end of the pinned order, also when already pinned.
    Result<void> setPinned(int64_t id, bool pinned);
    // Every entry that goes, by these three, is remembered by hash with the time it went (the
    // newest 10,000 of them), so that a merge does not bring it back.
    Result<void> remove(int64_t id);  // no error for an unknown id
    Result<void> clear(bool keepPinned);
    // Deletes unpinned entries beyond the policy; returns how many went.
    Result<int64_t> applyRetention(const RetentionPolicy& policy, const QDateTime& now);

private:
    HistoryStore(sqlite3* db, std::chrono::milliseconds busyWait);

    // Runs `call` alone on the connection; a lock held past the busy wait comes back as
    // "the history is busy".
    template <typename Call>
    auto serialized(Call&& call) -> decltype(call());

    std::mutex mutex_;
    sqlite3* db_;
    std::chrono::milliseconds busyWait_;
};
