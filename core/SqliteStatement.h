#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalized when it goes. Values are only ever bound as
// parameters. Binding and reading never fail on their own: the first failure is kept and
// reported by the next `step` (binding) or by `readStatus` (reading), so a caller binds or
// reads a whole row and checks once.
class SqliteStatement {
public:
    // Compiles the single statement `sql`; fails with SQLite's error.
    static Result<SqliteStatement> prepare(sqlite3* db, const char* sql);

    // Runs `sql`, one or more statements without parameters, to completion.
    static Result<void> execute(sqlite3* db, const char* sql);

    // SQLite's message and primary result code for the last failure on `db`.
    static Error lastError(sqlite3* db);

    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Binds parameter `index` (from 1) or the parameter named `name` (":title").
    // Timestamps are bound as their database text; an invalid one is a binding failure.
    void bindNull(int index);
    void bind(int index, int64_t value);
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& value);
    void bind(int index, const QDateTime& value);
    template <typename T>
    void bind(int index, const std::optional<T>& value) {
        value ? bind(index, *value) : bindNull(index);
    }
    template <typename T>
    void bind(const char* name, const T& value) {
        bind(parameterIndex(name), value);
    }

    // Advances to the next row: true when one is ready, false when the statement is done.
    Result<bool> step();
    // Runs the statement to completion, ignoring any rows.
    Result<void> run();
    // Makes the statement ready to run again with new bindings.
    void reset();

    // The current row's value in the column at `index` (from 0) or named `name`. Required
    // readers keep a failure for a missing column, a NULL or a malformed timestamp, and
    // then give an empty value; optional readers give none for NULL.
    int64_t integer(int index) const;
    std::optional<int64_t> optionalInteger(int index) const;
    QString text(int index) const;
    std::optional<QString> optionalText(int index) const;
    QByteArray blob(int index) const;
    std::optional<QByteArray> optionalBlob(int index) const;
    QDateTime timestamp(int index) const;

    int64_t integer(const char* name) const { return integer(column(name)); }
    std::optional<int64_t> optionalInteger(const char* name) const {
        return optionalInteger(column(name));
    }
    QString text(const char* name) const { return text(column(name)); }
    std::optional<QString> optionalText(const char* name) const {
        return optionalText(column(name));
    }
    QByteArray blob(const char* name) const { return blob(column(name)); }
    std::optional<QByteArray> optionalBlob(const char* name) const {
        return optionalBlob(column(name));
    }
    QDateTime timestamp(const char* name) const { return timestamp(column(name)); }

    // The first failure met while reading the current row; each `step` starts afresh.
    Result<void> readStatus() const;

private:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement);

    int parameterIndex(const char* name);
    int column(const char* name) const;
    bool isNull(int index) const;  // keeps a failure for a missing column
    QString columnLabel(int index) const;
    void keepBindFailure(int code, const QString& message);
    void keepReadFailure(const QString& message) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<QByteArray> bound_;  // holds bound bytes until the statement is reset
    std::optional<Error> bindFailure_;
    mutable std::optional<Error> readFailure_;
    mutable std::vector<QByteArray> columnNames_;  // filled on first lookup after a step
};
