#pragma once

#include "core/ClipItem.h"
#include "core/ContentBlob.h"
#include "core/Error.h"
#include "core/RetentionPolicy.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

// The clipboard history in one SQLite database: entries in "items", their representations
// in "contents". Every call is synchronous, serialised on one connection (a caller from
// another thread blocks until the call before it is done), and passes SQLite's error to
// its caller unchanged. Every write is one transaction, rolled back on any failure.
// Operations must not be called from inside another operation of the same store.
class HistoryStore {
public:
    struct RecordResult {
        ClipItem item;  // the stored entry, with its id
        bool isNew = false;
    };

    // Opens or creates the database at `path` and migrates it. A new file is created with
    // mode 0600; an existing one keeps its mode. A file that is not a database fails with
    // SQLite's error and is left untouched.
    static Result<std::unique_ptr<HistoryStore>> open(const QString& path);

    // The same store on a private in-memory database.
    static Result<std::unique_ptr<HistoryStore>> inMemory();

    // $XDG_DATA_HOME/Brimwell/history.sqlite (see XdgDirectories::dataHome); creates the
    // folder (mode 0700) and any missing parents. The file itself is created by `open`.
    // Fails when no data folder is known or the folder cannot be made.
    static Result<QString> databaseURL();

    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Inserts `item` with `contents`, or, when an entry with the same hash exists, moves
    // that entry to the top (created and last-used become `item.createdAt`; the source app
    // is replaced only by a present one) and ignores `contents`.
    Result<RecordResult> recordDetailed(const ClipItem& item, const QList<ContentBlob>& contents);
    Result<ClipItem> record(const ClipItem& item, const QList<ContentBlob>& contents);

    // Merges an entry from another machine by hash: inserts it under a new id when the hash
    // is unknown; otherwise only moves it later in time and pins it (at the end) when the
    // incoming one is later or pinned. Returns whether the database changed.
    Result<bool> merge(const ClipItem& item, const QList<ContentBlob>& contents);

    Result<QList<ClipItem>> recent(int64_t limit);  // newest first
    Result<QList<ClipItem>> allItems();
    Result<QList<ClipItem>> pinned();  // in pin order
    // Entries whose title, text or recognised text contains `query` (ASCII
    // case-insensitive), pinned ones first; a blank query gives `recent(limit)`.
    Result<QList<ClipItem>> search(const QString& query, int64_t limit);
    Result<std::optional<ClipItem>> item(int64_t id);
    Result<QList<ContentBlob>> contents(int64_t id);  // in stored order
    Result<QStringList> contentTypes(int64_t id);
    Result<int64_t> count();

    Result<void> setOCRText(int64_t id, const std::optional<QString>& text);
    Result<void> touch(int64_t id);  // last-used becomes now
    Result<void> touch(int64_t id, const QDateTime& now);
    // Pinning puts the entry at the end of the pinned order, also when already pinned.
    Result<void> setPinned(int64_t id, bool pinned);
    Result<void> remove(int64_t id);  // no error for an unknown id
    Result<void> clear(bool keepPinned);
    // Deletes unpinned entries beyond the policy; returns how many went.
    Result<int64_t> applyRetention(const RetentionPolicy& policy, const QDateTime& now);

private:
    explicit HistoryStore(sqlite3* db);

    std::mutex mutex_;
    sqlite3* db_;
};
