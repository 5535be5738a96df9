/*
 * Wraps one prepared SQLite statement and reports its errors later rather than at once. A bind
 * never fails on the spot; it keeps the first failure, and `step` returns that failure before
 * touching SQLite. A column read likewise returns a default value and keeps the first failure,
 * which the caller collects with `readStatus` after reading a row. Text and blobs are bound with
 * SQLITE_STATIC, so their bytes are held in `bound_` until `reset` clears the bindings. `reset`
 * also forgets both failures and the cached column names, so the statement can be bound and
 * stepped again.
 */
#include "core/SqliteStatement.h"

#include "core/DatabaseTime.h"

#include <sqlite3.h>
#include <cstring>
#include <utility>

Result<SqliteStatement> SqliteStatement::prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::unexpected(lastError(db));
    }
    return SqliteStatement(db, statement);
}

Result<void> SqliteStatement::execute(sqlite3* db, const char* sql) {
    // Runs every statement in `sql` in turn and discards any rows; the first statement that fails
    // stops the run.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return std::unexpected(lastError(db));
    }
    return {};
}

Error SqliteStatement::lastError(sqlite3* db) {
    // Reads the connection's latest error, so it must be called right after the failing call,
    // before another call on the same connection replaces that error.
    return Error(QString::fromUtf8(sqlite3_errmsg(db)), ErrorDomain::sqlite, sqlite3_errcode(db));
}

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* statement)
    : db_(db), statement_(statement) {}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      bound_(std::move(other.bound_)),
      bindFailure_(std::move(other.bindFailure_)),
      readFailure_(std::move(other.readFailure_)),
      columnNames_(std::move(other.columnNames_)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // Finalises the handle held here before taking the other's, so assigning over a live
        // statement does not leak it.
        sqlite3_finalize(statement_);
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
        bound_ = std::move(other.bound_);
        bindFailure_ = std::move(other.bindFailure_);
        readFailure_ = std::move(other.readFailure_);
        columnNames_ = std::move(other.columnNames_);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::bindNull(int index) {
    keepBindFailure(sqlite3_bind_null(statement_, index), {});
}

void SqliteStatement::bind(int index, int64_t value) {
    keepBindFailure(sqlite3_bind_int64(statement_, index, value), {});
}

void SqliteStatement::bind(int index, const QString& value) {
    // The UTF-8 copy is kept in `bound_` because SQLITE_STATIC tells SQLite not to copy the bytes.
    // A local copy would be freed while the statement still points at it.
    bound_.push_back(value.toUtf8());
    const QByteArray& utf8 = bound_.back();
    // An empty text is bound explicitly: a null data pointer would bind NULL instead.
    keepBindFailure(
        sqlite3_bind_text64(statement_, index, utf8.isEmpty() ? "" : utf8.constData(),
                            static_cast<sqlite3_uint64>(utf8.size()), SQLITE_STATIC, SQLITE_UTF8),
        {});
}

void SqliteStatement::bind(int index, const QByteArray& value) {
    // An empty blob is bound explicitly: a null data pointer would bind NULL instead.
    if (value.isEmpty()) {
        keepBindFailure(sqlite3_bind_zeroblob(statement_, index, 0), {});
        return;
    }
    bound_.push_back(value);  // shares the bytes, so they live until the statement is reset
    keepBindFailure(sqlite3_bind_blob64(statement_, index, value.constData(),
                                        static_cast<sqlite3_uint64>(value.size()), SQLITE_STATIC),
                    {});
}

void SqliteStatement::bind(int index, const QDateTime& value) {
    const QString text = DatabaseTime::toText(value);
    // An empty text means the time cannot be written. It becomes a SQLITE_MISMATCH bind failure
    // that `step` reports, instead of an empty string being stored.
    if (text.isEmpty()) {
        keepBindFailure(SQLITE_MISMATCH,
                        QStringLiteral("timestamp out of range for parameter %1").arg(index));
        return;
    }
    bind(index, text);
}

int SqliteStatement::parameterIndex(const char* name) {
    const int index = sqlite3_bind_parameter_index(statement_, name);
    // SQLite gives 0 for an unknown name. A later bind at index 0 fails as well, but this named
    // failure comes first, so it is the one kept.
    if (index == 0) {
        keepBindFailure(SQLITE_RANGE,
                        QStringLiteral("no parameter named %1").arg(QString::fromUtf8(name)));
    }
    return index;
}

void SqliteStatement::keepBindFailure(int code, const QString& message) {
    // Only the first failure is kept: if the binds to parameters 1 and 3 both fail, `step` reports
    // the failure for 1.
    if (code == SQLITE_OK || bindFailure_) {
        return;
    }
    bindFailure_ = message.isEmpty()
                       ? Error(QString::fromUtf8(sqlite3_errstr(code)), ErrorDomain::sqlite, code)
                       : Error(message, ErrorDomain::sqlite, code);
}

Result<bool> SqliteStatement::step() {
    if (bindFailure_) {
        return std::unexpected(*bindFailure_);
    }
    // Each step moves to a new row, so a read failure from the previous row is forgotten.
    readFailure_.reset();
    switch (sqlite3_step(statement_)) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            return std::unexpected(lastError(db_));
    }
}

Result<void> SqliteStatement::run() {
    // Steps until SQLITE_DONE, so a statement that yields rows runs to its end and its rows are
    // discarded.
    for (;;) {
        auto stepped = step();
        if (!stepped) {
            return std::unexpected(stepped.error());
        }
        if (!*stepped) {
            return {};
        }
    }
}

void SqliteStatement::reset() {
    // sqlite3_reset leaves the bindings in place, so they are cleared next. Only after both calls
    // may `bound_` release the bytes that SQLite pointed at.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    bound_.clear();
    bindFailure_.reset();
    readFailure_.reset();
    columnNames_.clear();
}

int SqliteStatement::column(const char* name) const {
    // Names are read on the first lookup and cached until `reset`. A lookup compares them in
    // column order, by exact match.
    if (columnNames_.empty()) {
        const int count = sqlite3_column_count(statement_);
        columnNames_.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            columnNames_.emplace_back(sqlite3_column_name(statement_, i));
        }
    }
    for (size_t i = 0; i < columnNames_.size(); ++i) {
        if (columnNames_[i] == name) {
            return static_cast<int>(i);
        }
    }
    // An unknown name gives -1, which `isNull` treats as out of range. The read then yields a
    // default value, and this failure, being the earlier one, is the one kept.
    keepReadFailure(QStringLiteral("no such column: %1").arg(QString::fromUtf8(name)));
    return -1;
}

bool SqliteStatement::isNull(int index) const {
    // sqlite3_data_count is 0 when no row is current, so a read before a step or after SQLITE_DONE
    // also fails and reads as NULL.
    if (index < 0 || index >= sqlite3_data_count(statement_)) {
        keepReadFailure(QStringLiteral("no column %1 in the current row").arg(index));
        return true;
    }
    return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

QString SqliteStatement::columnLabel(int index) const {
    const char* name = sqlite3_column_name(statement_, index);
    return name ? QString::fromUtf8(name) : QString::number(index);
}

void SqliteStatement::keepReadFailure(const QString& message) const {
    if (!readFailure_) {
        // Every read failure carries SQLITE_MISMATCH, whatever its cause.
        readFailure_ = Error(message, ErrorDomain::sqlite, SQLITE_MISMATCH);
    }
}

std::optional<int64_t> SqliteStatement::optionalInteger(int index) const {
    if (isNull(index)) {
        return std::nullopt;
    }
    return sqlite3_column_int64(statement_, index);
}

std::optional<QString> SqliteStatement::optionalText(int index) const {
    if (isNull(index)) {
        return std::nullopt;
    }
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    return QString::fromUtf8(utf8, sqlite3_column_bytes(statement_, index));
}

std::optional<QByteArray> SqliteStatement::optionalBlob(int index) const {
    if (isNull(index)) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
    const int size = sqlite3_column_bytes(statement_, index);
    // SQLite returns a null pointer for a zero-length blob. QByteArray("") keeps such a blob an
    // empty, non-null array, distinct from a NULL column.
    return size == 0 ? QByteArray("") : QByteArray(bytes, size);
}

int64_t SqliteStatement::integer(int index) const {
    auto value = optionalInteger(index);
    if (!value) {
        keepReadFailure(QStringLiteral("NULL in required column %1").arg(columnLabel(index)));
    }
    // A NULL reads as 0 and is recorded as a failure; callers that accept NULL use
    // `optionalInteger` instead.
    return value.value_or(0);
}

QString SqliteStatement::text(int index) const {
    auto value = optionalText(index);
    if (!value) {
        keepReadFailure(QStringLiteral("NULL in required column %1").arg(columnLabel(index)));
    }
    return value.value_or(QString());
}

QByteArray SqliteStatement::blob(int index) const {
    auto value = optionalBlob(index);
    if (!value) {
        keepReadFailure(QStringLiteral("NULL in required column %1").arg(columnLabel(index)));
    }
    return value.value_or(QByteArray());
}

QDateTime SqliteStatement::timestamp(int index) const {
    // A NULL column has already been recorded by `text`, so a later parse failure on the empty
    // text adds nothing. An unparsable text gets its own message.
    const QString spelled = text(index);
    auto time = DatabaseTime::fromText(spelled);
    if (!time) {
        keepReadFailure(QStringLiteral("column %1 holds no timestamp: \"%2\"")
                            .arg(columnLabel(index), spelled));
    }
    return time.value_or(QDateTime());
}

Result<void> SqliteStatement::readStatus() const {
    // Returns the first read failure since the last step or reset; callers check it after reading
    // the columns they need.
    if (readFailure_) {
        return std::unexpected(*readFailure_);
    }
    return {};
}
