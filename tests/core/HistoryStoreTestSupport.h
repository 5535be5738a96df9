#pragma once

#include "core/ClipItem.h"
#include "core/HistoryStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <optional>

// Helpers shared by the history store's tests: clips with readable defaults, fixed times,
// files read and written whole, and a second, plain SQLite connection that looks at (or
// locks) a store's file directly.
namespace HistoryStoreTesting {

// The permission bits of the file at `path` (a symbolic link is followed).
inline mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// 2024-05-01 12:00:00.000 UTC plus `seconds` (and `msecs`).
inline QDateTime at(int64_t seconds, int msecs = 0) {
    static const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    return base.addSecs(seconds).addMSecs(msecs);
}

// A text clip whose title and text are `text`, created and last used at `createdAt`.
inline ClipItem textClip(const QString& hash, const QDateTime& createdAt,
                         const QString& text = QStringLiteral("some text")) {
    ClipItem item;
    item.createdAt = createdAt;
    item.lastUsedAt = createdAt;
    item.title = text;
    item.kind = ClipKind::text;
    item.text = text;
    item.hash = hash;
    item.byteSize = text.toUtf8().size();
    return item;
}

inline QList<ContentBlob> plainText(const QString& text) {
    return {ContentBlob(QStringLiteral("public.utf8-plain-text"), text.toUtf8())};
}

// Records `item` with one plain-text representation and returns it as stored.
inline ClipItem recorded(HistoryStore& store, const ClipItem& item) {
    auto result = store.record(item, plainText(item.text.value_or(item.title)));
    EXPECT_TRUE(result) << (result ? "" : result.error().message.toStdString());
    return result.value_or(ClipItem());
}

// A plain SQLite connection of its own to a database file, for looking behind the store.
class RawDatabase {
public:
    explicit RawDatabase(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~RawDatabase() { sqlite3_close_v2(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Runs `sql`; returns SQLite's result code.
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    // The first column of the first row of `sql`, as text; none when there is no row.
    std::optional<QString> text(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::optional<QString> value;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        return value;
    }

    int64_t integer(const char* sql) {
        return text(sql).value_or(QStringLiteral("-1")).toLongLong();
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace HistoryStoreTesting
