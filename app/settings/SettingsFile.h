#pragma once

#include "core/Error.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <mutex>

struct stat;

// One settings file shared between processes: a JSON object whose members keep their
// types (booleans, integers, strings, lists of strings, ...). Thread-safe.
//
// Every read sees the file as it is on disk now: it is parsed again whenever it was
// replaced or changed since the last read, and otherwise served from memory at the cost
// of one stat. Writes replace the file atomically while holding an exclusive lock on its
// folder, so concurrent writers, in this or another process, never lose each other's
// changes. The folder (and any missing parent) is created with mode 0700, the file with
// mode 0600.
//
// Only a regular file (or a symbolic link to one) is read, never one larger than 16 MiB;
// nothing else in its place, a FIFO or a device, is ever opened or waited on. A file that
// is not such a file, that does not hold a JSON object `parse` accepts, or that cannot be
// read, is reported once as a warning and reads as empty. The next write replaces it only
// after a copy of it has been kept beside it as "<file name>.corrupt-<UTC time>"; when no
// copy can be made (it is too large, or not a regular file) the write fails and the file
// stays as it is. A write replaces a symbolic link in the file's place (not its target)
// only when it links to a regular file of this user's; otherwise the write fails and the
// link stays.
class SettingsFile {
public:
    explicit SettingsFile(QString path);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const QString& path() const { return path_; }

    // The values of a settings file's bytes: a JSON object that the writer can write back
    // unchanged in meaning (no lone surrogates, nesting within JsonWriter::kMaxDepth).
    // Fails with the reason for people otherwise.
    static Result<QVariantMap> parse(const QByteArray& bytes);

    // The values on disk now; empty when the file is missing, unreadable or corrupt.
    QVariantMap values() const;

    // Runs `change` on the values on disk now and, when it returns true, writes the
    // changed values back. The whole read-change-write holds the folder's lock; `change`
    // must not touch this file itself.
    Result<void> update(const std::function<bool(QVariantMap&)>& change);

private:
    // Identifies one version of the file on disk.
    struct Stamp {
        bool exists = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
        static Stamp of(const struct stat& info);
    };

    enum class State { missing, valid, unreadable };

    struct Loaded {
        State state = State::missing;
        Stamp stamp;
        QVariantMap values;
        QString problem;       // why an unreadable file could not be used
        int64_t readAtNs = 0;  // when the file was read
    };

    Loaded load() const;
    bool cacheIsCurrent() const;
    void warnOnce(const Loaded& loaded) const;
    Result<void> keepCopyOfUnreadable() const;
    Result<void> write(const QVariantMap& values);

    QString path_;
    mutable std::mutex mutex_;
    mutable Loaded cached_;
    mutable bool hasCache_ = false;
    mutable Stamp warnedStamp_;
    mutable bool warned_ = false;
};
